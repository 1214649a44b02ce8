#pragma once
/// Input state of the current frame. Headless: the driver (or a test) supplies the touches through
/// `Input::Internal`.

#include <vector>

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

/// One finger on the screen. The default value is the all-zero touch.
struct Touch
{
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    float deltaTime = 0.0f;
    int tapCount = 0;
    TouchPhase phase = TouchPhase::Began;

    friend bool operator==(const Touch&, const Touch&) = default;
};

class Input
{
public:
    /// Number of touches this frame.
    [[nodiscard]] static int touchCount() noexcept;
    /// The touch at `index`; throws `ArgumentOutOfRangeException` outside [0, touchCount).
    [[nodiscard]] static Touch GetTouch(int index);
    /// Every touch this frame, in index order.
    [[nodiscard]] static const std::vector<Touch>& touches() noexcept;

    struct Internal
    {
        /// Replaces the current touches.
        static void SetTouches(std::vector<Touch> touches);
        static void Reset();
    };
};

} // namespace Corvel
