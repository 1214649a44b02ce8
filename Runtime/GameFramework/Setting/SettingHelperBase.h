#pragma once
/// Base of the settings helpers: a component that the settings module creates by class name (or takes
/// from the scene) and places under its own object.

#include "Engine/Scene/Component.h"
#include "GameFramework/Setting/ISettingHelper.h"

namespace QEL {

class SettingHelperBase : public Corvel::Component, public ISettingHelper
{
public:
    // The template forms of the interface stay visible next to the overrides.
    using ISettingHelper::GetObject;
    using ISettingHelper::SetObject;

    /// Object settings are their JSON text (through the JSON helper); a missing setting converts no
    /// text.
    [[nodiscard]] std::shared_ptr<Corvel::Object> GetObject(const Corvel::Type* objectType,
                                                          const std::string& settingName) const override;
    /// A missing setting gives `defaultObj` unconverted.
    [[nodiscard]] std::shared_ptr<Corvel::Object> GetObject(const Corvel::Type* objectType,
                                                          const std::string& settingName,
                                                          std::shared_ptr<Corvel::Object> defaultObj) const override;
    void SetObject(const std::string& settingName, const Corvel::Object& obj) override;
};

} // namespace QEL
