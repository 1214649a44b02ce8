/*
 * Registers the settings asset's three records as fields of the class "QEL.QELSettings". Each
 * field has a reader that fills the record inside the object and a writer that returns it as JSON;
 * both rely on the from_json and to_json functions declared beside the record types.
 */
#include "GameSettings/QELSettings.h"

#include <nlohmann/json.hpp>

CORVEL_TYPE_FIELDS(QEL::QELSettings, "QEL.QELSettings", Corvel::Object)
{
    // Read into the existing record so that keys absent from the asset keep their defaults.
    fields.Add(
        "m_GlobalSettings", [](QEL::QELSettings& s, const nlohmann::json& j) { from_json(j, s.m_GlobalSettings); },
        [](const QEL::QELSettings& s) { return nlohmann::json(s.m_GlobalSettings); });
    fields.Add(
        "m_PatchrunCustomGlobalSettings",
        [](QEL::QELSettings& s, const nlohmann::json& j) { from_json(j, s.m_PatchrunCustomGlobalSettings); },
        [](const QEL::QELSettings& s) { return nlohmann::json(s.m_PatchrunCustomGlobalSettings); });
    fields.Add(
        "m_BattleSettings", [](QEL::QELSettings& s, const nlohmann::json& j) { from_json(j, s.m_BattleSettings); },
        [](const QEL::QELSettings& s) { return nlohmann::json(s.m_BattleSettings); });
}
