#pragma once
/// Base of the localization helpers: a component that the localization module creates by class name
/// (or takes from the scene) and places under its own object.

#include <any>
#include <cstdint>
#include <span>
#include <string>

#include "Engine/Scene/Component.h"
#include "GameFramework/Localization/ILocalizationHelper.h"
#include "GameFramework/Localization/ILocalizationManager.h"

namespace QEL {

class LocalizationHelperBase : public Corvel::Component, public ILocalizationHelper
{
public:
    [[nodiscard]] QEL::Language SystemLanguage() const override = 0;
    /// Reads a loaded dictionary asset; whether it was read.
    virtual bool ReadData(ILocalizationManager& localizationManager, const std::string& dictionaryAssetName,
                          const std::any& dictionaryAsset, const std::any& userData) = 0;
    /// Parses dictionary text; whether it was parsed.
    virtual bool ParseData(ILocalizationManager& localizationManager, const std::string& dictionaryString,
                           const std::any& userData) = 0;
    /// Parses `length` dictionary bytes from `startIndex`; whether they were parsed.
    virtual bool ParseData(ILocalizationManager& localizationManager, std::span<const std::uint8_t> dictionaryBytes,
                           int startIndex, int length, const std::any& userData) = 0;
    /// Releases a dictionary asset that `ReadData` was given.
    virtual void ReleaseDataAsset(ILocalizationManager& localizationManager, const std::any& dictionaryAsset) = 0;
};

} // namespace QEL
