#pragma once
/// The default localization helper: maps the engine's device language to a `Language` (a language the
/// map does not list, Hindi and Unknown give `Unspecified`). It reads no dictionaries itself: the game
/// code parses its string tables through the manager.

#include "Engine/Core/Exception.h"
#include "Engine/Runtime/SystemLanguage.h"
#include "Engine/Scene/Ref.h"
#include "GameFramework/GameFrameworkModuleBase.h"
#include "GameFramework/Localization/LocalizationHelperBase.h"

namespace QEL {

class DefaultLocalizationHelper : public LocalizationHelperBase
{
public:
    /// The engine's device language, mapped.
    [[nodiscard]] QEL::Language SystemLanguage() const override;
    /// Whether `dictionaryAsset` is a text asset (its text as a `std::string`); nothing is read.
    bool ReadData(ILocalizationManager& localizationManager, const std::string& dictionaryAssetName,
                  const std::any& dictionaryAsset, const std::any& userData) override;
    /// Throws `NotImplementedException`.
    bool ParseData(ILocalizationManager& localizationManager, const std::string& dictionaryString,
                   const std::any& userData) override;
    /// Throws `NotImplementedException`.
    bool ParseData(ILocalizationManager& localizationManager, std::span<const std::uint8_t> dictionaryBytes,
                   int startIndex, int length, const std::any& userData) override;
    /// Does nothing.
    void ReleaseDataAsset(ILocalizationManager& localizationManager, const std::any& dictionaryAsset) override;

    /// The map from the engine's languages.
    [[nodiscard]] static QEL::Language ToLanguage(Corvel::SystemLanguage language) noexcept;

protected:
    /// Looks up the resource module and keeps it.
    void OnBegin() override;

private:
    Corvel::Ref<GameFrameworkModuleBase> m_ResourceModule;
};

} // namespace QEL
