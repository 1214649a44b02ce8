#include <gtest/gtest.h>

#include "Engine/Core/Exception.h"
#include "QELBattleEngine/QELFix64/Base/QELFix64.h"

namespace {

using QEL::QELDecimal;
using QEL::QELFix64;

// A decimal outside the fixed-point range fails with the engine's overflow error and its message.
TEST(Fix64OverflowTests, DecimalOutsideTheRangeThrowsTheEngineOverflowError)
{
    try {
        (void)QELFix64(QELDecimal::Parse("2147483648"));
        ADD_FAILURE() << "no error";
    } catch (const Corvel::OverflowException& e) {
        EXPECT_EQ(e.Message(), "Value was either too large or too small for an Int64.");
        EXPECT_STREQ(e.TypeName(), "System.OverflowException");
    }
}

} // namespace
