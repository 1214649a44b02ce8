#pragma once
/// `QELSettings`: the settings asset built into the application ("QELGlobalSettings" among the built-in
/// resources), loaded as the registered class "QEL.QELSettings" with the fields "m_GlobalSettings",
/// "m_PatchrunCustomGlobalSettings" and "m_BattleSettings". Read it through `SettingsUtils`.

#include "Engine/Core/Type.h"
#include "GameSettings/GlobalSettings.h"
#include "GameSettings/PatchrunCustomGlobalSettings.h"

#include "GameSettings/BattleSettings.h"

namespace QEL {

class QELSettings : public Corvel::Object
{
public:
    [[nodiscard]] ::QEL::GlobalSettings& GlobalSettings() noexcept { return m_GlobalSettings; }
    [[nodiscard]] ::QEL::PatchrunCustomGlobalSettings& PatchrunCustomGlobalSettings() noexcept
    {
        return m_PatchrunCustomGlobalSettings;
    }
    [[nodiscard]] ::QEL::BattleSettings& BattleSettings() noexcept { return m_BattleSettings; }

private:
    CORVEL_REFLECT(QELSettings)
    ::QEL::GlobalSettings m_GlobalSettings;
    ::QEL::PatchrunCustomGlobalSettings m_PatchrunCustomGlobalSettings;
    ::QEL::BattleSettings m_BattleSettings;
};

} // namespace QEL
