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
};

} // namespace QEL
