#pragma once
/// `BattleSettings`: the battle record of the settings asset. Its stored form is a JSON object with
/// the keys "IsDebug", "IsReflect" and "LogicDeltaTime"; a missing key keeps the default.

#include "QELBattleEngine/QELFix64/Base/QELFix64.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

namespace QEL {

struct BattleSettings
{
    bool IsDebug = false;
    bool IsReflect = true;
    /// Raw QELFix64 of the logic time step: 429496736, the number made from single-precision 0.1
    /// (not EN1, 429496730).
    int64_t LogicDeltaTime = 429496736;

    /// LogicDeltaTime as a number, unscaled.
    [[nodiscard]] QELFix64 GetLogicDeltaTime() const noexcept { return QELFix64::FromRaw(LogicDeltaTime); }
};

void to_json(nlohmann::json& j, const BattleSettings& settings);
/// Reads the keys present; "LogicDeltaTime" must be an integer (a float would lose raw bits).
void from_json(const nlohmann::json& j, BattleSettings& settings);

} // namespace QEL
