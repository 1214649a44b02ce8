/*
 * Checks the default battle settings and their JSON form, where the logic time step travels as the
 * raw 64-bit integer of a fixed-point number, so that no bit is lost on the way.
 */
#include "GameSettings/BattleSettings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

TEST(BattleSettingsTests, DefaultsAndJsonForm)
{
    const QEL::BattleSettings defaults;
    EXPECT_FALSE(defaults.IsDebug);
    EXPECT_TRUE(defaults.IsReflect);
    // 0.1f is 13421773 / 2^27, so times 2^32 it gives raw 429496736; EN1 is 429496730.
    EXPECT_EQ(defaults.LogicDeltaTime, 429496736);
    EXPECT_EQ(defaults.GetLogicDeltaTime(), QEL::QELFix64(0.1f)); // not EN1
    EXPECT_NE(defaults.GetLogicDeltaTime(), QEL::QELFix64::EN1);

    const auto stored = nlohmann::json::parse(R"({"IsDebug":true,"LogicDeltaTime":9223372036854775806})");
    const auto read = stored.get<QEL::BattleSettings>();
    EXPECT_TRUE(read.IsDebug);
    EXPECT_TRUE(read.IsReflect); // missing key keeps the default
    EXPECT_EQ(read.GetLogicDeltaTime(), QEL::QELFix64::MaxValue); // every raw bit survives

    const nlohmann::json written = read;
    EXPECT_EQ(written, nlohmann::json::parse(R"({"IsDebug":true,"IsReflect":true,"LogicDeltaTime":9223372036854775806})"));
    // A fraction and 2^63, one past the int64_t range, must both throw.
    EXPECT_THROW((void)nlohmann::json::parse(R"({"LogicDeltaTime":0.1})").get<QEL::BattleSettings>(), nlohmann::json::exception);
    EXPECT_THROW((void)nlohmann::json::parse(R"({"LogicDeltaTime":9223372036854775808})").get<QEL::BattleSettings>(),
                 nlohmann::json::exception);
}
