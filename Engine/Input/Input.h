#pragma once
/// Input state of the current frame: touches, mouse buttons and keys. At the start of every frame the
/// engine polls the input source once and applies its events in order; "down" and "up" read true for
/// the one frame in which the press or release happened (both, for a press and release in one frame).
///
/// Touches: a touch begins (`TouchPhase::Began`) in the frame of its down event, is `Moved` or
/// `Stationary` while held, and reads `Ended` in the frame it lifts; it is gone the frame after.
/// With `simulateMouseWithTouches` (default on) the first finger also drives mouse button 0 and the
/// mouse position, so code that reads the primary button sees taps; the event system tells real
/// mouse presses from simulated ones and handles each pointer once.

#include <memory>
#include <vector>

#include "Engine/Input/InputSource.h"
#include "Engine/Math/Vector.h"

namespace Corvel {

enum class TouchPhase
{
    Began,
    Moved,
    Stationary,
    Ended,
    Canceled,
};

struct Touch
{
    int fingerId = 0;
    /// Screen position in pixels from the bottom left.
    Vector2 position;
    /// Movement since the last frame.
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;

    friend bool operator==(const Touch&, const Touch&) = default;
};

class Input
{
public:
    /// Mouse buttons: 0 left (the primary button, also driven by the first touch), 1 right, 2 middle.
    [[nodiscard]] static bool GetMouseButton(int button) noexcept;
    [[nodiscard]] static bool GetMouseButtonDown(int button) noexcept;
    [[nodiscard]] static bool GetMouseButtonUp(int button) noexcept;
    /// The mouse (or primary touch) position in screen pixels; z is 0.
    [[nodiscard]] static Vector3 GetMousePosition() noexcept;

    [[nodiscard]] static bool GetKey(KeyCode key) noexcept;
    [[nodiscard]] static bool GetKeyDown(KeyCode key) noexcept;
    [[nodiscard]] static bool GetKeyUp(KeyCode key) noexcept;
    /// True when any key or mouse button went down this frame.
    [[nodiscard]] static bool GetAnyKeyDown() noexcept;

    /// Touches of this frame, in the order they began (ended ones included for their last frame).
    [[nodiscard]] static int touchCount() noexcept;
    /// The touch at `index`; throws `ArgumentOutOfRangeException` outside [0, touchCount).
    [[nodiscard]] static Touch GetTouch(int index);
    [[nodiscard]] static const std::vector<Touch>& GetTouches() noexcept;

    [[nodiscard]] static bool GetSimulateMouseWithTouches() noexcept;
    static void SetSimulateMouseWithTouches(bool simulate) noexcept;

    /// The source polled each frame (null: no input).
    static void SetSource(std::shared_ptr<IInputSource> source);
    [[nodiscard]] static const std::shared_ptr<IInputSource>& GetSource() noexcept;

    struct Internal
    {
        /// Starts a frame of input: drops last frame's ended touches and down/up flags, polls the source
        /// and applies its events. Run by the frame loop.
        static void Update();
        /// Applies events to the current frame (after `Update`); for drivers that inject directly.
        static void Apply(const std::vector<InputEvent>& events);
        /// Replaces this frame's touches as they stand (tests); buttons and keys are left alone.
        static void SetTouches(std::vector<Touch> touches);
        /// A real mouse button's state, leaving out what touches simulate (the event system's view).
        static bool GetRealMouseButton(int button) noexcept;
        static bool GetRealMouseButtonDown(int button) noexcept;
        static bool GetRealMouseButtonUp(int button) noexcept;
        /// The real mouse position.
        static Vector2 GetRealMousePosition() noexcept;
        /// No source, nothing held, simulation on.
        static void Reset();
    };
};

} // namespace Corvel
