/*
 * Checks that the safe area covers the whole screen until one is set, then keeps the set value
 * through a size change until the engine is reset.
 */
#include <gtest/gtest.h>

#include "Engine/Runtime/Application.h"
#include "Tests/Support/EngineFixture.h"

namespace CorvelTest {
namespace {

using namespace Corvel;

using ScreenTests = EngineFixture;

TEST_F(ScreenTests, SafeAreaFollowsTheScreenUntilSetAndResetsWithTheEngine)
{
    Screen::Internal::SetSize(1080, 1920);
    EXPECT_EQ(Screen::GetSafeArea(), Rect(0, 0, 1080, 1920));
    // 34 + 1798 = 1832, which leaves 88 of the 1920 for the notch.
    Screen::Internal::SetSafeArea(Rect(0, 34, 1080, 1798)); // a bottom bar and a top notch
    Screen::Internal::SetSize(1920, 1080);
    EXPECT_EQ(Screen::GetSafeArea(), Rect(0, 34, 1080, 1798));
    Application::Internal::Reset();
    EXPECT_EQ(Screen::GetSafeArea(), Rect(0, 0, static_cast<float>(Screen::GetWidth()),
                                          static_cast<float>(Screen::GetHeight())));
}

} // namespace
} // namespace CorvelTest
