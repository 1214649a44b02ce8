/*
 * Converts the battle record to and from a JSON object. Reading assigns straight into the caller's
 * record, so a field whose key is missing stays as it was.
 */
#include "GameSettings/BattleSettings.h"

#include <nlohmann/json.hpp>

namespace QEL {

void to_json(nlohmann::json& j, const BattleSettings& settings)
{
    j = nlohmann::json{{"IsDebug", settings.IsDebug},
                       {"IsReflect", settings.IsReflect},
                       {"LogicDeltaTime", settings.LogicDeltaTime}};
}

void from_json(const nlohmann::json& j, BattleSettings& settings)
{
    if (const auto it = j.find("IsDebug"); it != j.end())
        settings.IsDebug = it->get<bool>();
    if (const auto it = j.find("IsReflect"); it != j.end())
        settings.IsReflect = it->get<bool>();
    if (const auto it = j.find("LogicDeltaTime"); it != j.end())
    {
        if (!it->is_number_integer())
            throw nlohmann::json::type_error::create(302, "LogicDeltaTime must be an integer raw value", &*it);
        // Checked before the conversion because get<int64_t> would wrap: 9223372036854775808, one
        // above INT64_MAX, would turn into the most negative raw value.
        if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
            throw nlohmann::json::out_of_range::create(406, "LogicDeltaTime is outside the 64-bit range", &*it);
        settings.LogicDeltaTime = it->get<int64_t>();
    }
}

} // namespace QEL
