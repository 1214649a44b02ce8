/*
 * Plays scripted input through the engine's frame loop and checks what the static Input queries
 * report after each frame. The fixture installs one scripted source; a test first queues frames of
 * events on it, then runs the application, which consumes one queued frame per engine frame. Down
 * and up results last for a single frame, so the number of frames run between checks is part of
 * what is tested. When the queue is empty, frames carry no events and held input stays held.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/ScriptedInputSource.h"
#include "Engine/Runtime/Application.h"
#include "Tests/Support/EngineFixture.h"

namespace CorvelTest {
namespace {

using namespace Corvel;

class InputTests : public EngineFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, so that the scripted source is installed on top of the
        // state it prepares.
        EngineFixture::SetUp();
        m_Script = std::make_shared<ScriptedInputSource>();
        Input::SetSource(m_Script);
    }

    // Shared with Input, which reads from the same object the tests queue frames on.
    std::shared_ptr<ScriptedInputSource> m_Script;
};

TEST_F(InputTests, TouchesGoThroughTheirPhasesFrameByFrame)
{
    m_Script->Frame().TouchDown(0, {10, 10});
    m_Script->Frame().TouchDown(1, {50, 50}).TouchMove(0, {14, 13});
    m_Script->Frame().TouchUp(0, {15, 13});
    // A frame without events still takes its turn: here finger 1 must report Stationary, and the
    // release of finger 0 must be over.
    m_Script->Frame();
    m_Script->Frame().TouchUp(1, {50, 50});
    m_Script->Frame();

    struct Expected
    {
        std::vector<TouchPhase> Phases; // in the order the touches began
        bool PrimaryDown, PrimaryHeld, PrimaryUp;
    };
    using P = TouchPhase;
    // One row per scripted frame, in the same order; adding a frame above needs a row here.
    const Expected frames[] = {
        {{P::Began}, true, true, false},
        {{P::Moved, P::Began}, false, true, false},
        {{P::Ended, P::Stationary}, false, false, true}, // finger 0 drove the primary button
        {{P::Stationary}, false, false, false},
        {{P::Ended}, false, false, false},               // finger 1 never drove it
        {{}, false, false, false},
    };
    int frame = 0;
    for (const Expected& e : frames) {
        Application::RunFrames(1);
        ++frame;
        // Stops the test on a wrong count, because the loop below uses the touch index to read
        // Phases.
        ASSERT_EQ(Input::touchCount(), static_cast<int>(e.Phases.size())) << "frame " << frame;
        // The index is a position in the current list, not a finger id: in frame 4 finger 0 is
        // gone, so index 0 is finger 1.
        for (int i = 0; i < Input::touchCount(); ++i)
            EXPECT_EQ(Input::GetTouch(i).phase, e.Phases[static_cast<std::size_t>(i)]) << "frame " << frame;
        EXPECT_EQ(Input::GetMouseButtonDown(0), e.PrimaryDown) << "frame " << frame;
        EXPECT_EQ(Input::GetMouseButton(0), e.PrimaryHeld) << "frame " << frame;
        EXPECT_EQ(Input::GetMouseButtonUp(0), e.PrimaryUp) << "frame " << frame;
        if (frame == 2) {
            EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
            // The movement since the previous frame: (14, 13) - (10, 10) = (4, 3).
            EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(4, 3));
            EXPECT_EQ(Input::GetMousePosition(), Vector3(14, 13, 0));
        }
        if (frame == 3) {
            // The release carries its own position, so the ended touch reports (15, 13) and not
            // the last move's (14, 13).
            EXPECT_EQ(Input::GetTouch(0).position, Vector2(15, 13));
        }
    }
    // With the last touch gone the list is empty, and even index 0 is out of range.
    EXPECT_THROW((void)Input::GetTouch(0), ArgumentOutOfRangeException);
}

TEST_F(InputTests, MouseButtonsAndKeysReadDownHeldAndUp)
{
    m_Script->Frame().MouseDown(1, {5, 6}).KeyDown(KeyCode::Escape);
    m_Script->Frame().KeyDown(KeyCode::Escape); // a repeat while held is no new press
    m_Script->Frame().MouseUp(1, {7, 8}).KeyUp(KeyCode::Escape);
    m_Script->Frame().MouseDown(0, {1, 1}).MouseUp(0, {1, 1}); // press and release in one frame

    Application::RunFrames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetAnyKeyDown());
    EXPECT_EQ(Input::GetMousePosition(), Vector3(5, 6, 0));
    Application::RunFrames(1);
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    Application::RunFrames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    Application::RunFrames(1);
    // Both edges of a click within one frame are reported, although the button is not held when
    // the frame is read.
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    // The simulation runs one way: mouse presses do not create touches.
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButtonDown(7)); // no such button
}

TEST_F(InputTests, TouchesDriveThePrimaryButtonOnlyWhenSimulationIsOn)
{
    Input::SetSimulateMouseWithTouches(false);
    m_Script->Frame().TouchDown(0, {10, 10});
    Application::RunFrames(1);
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    // Without simulation a new touch does not count as a key or button press either.
    EXPECT_FALSE(Input::GetAnyKeyDown());

    // The source runs dry: no events, the touch is held.
    Application::RunFrames(3);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(m_Script->PendingFrames(), 0u);
}

} // namespace
} // namespace CorvelTest
