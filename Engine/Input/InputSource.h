#pragma once
/// Where input comes from: a source hands over, once a frame, the pointer and key events that happened
/// since the last frame. The windowed player feeds one from its window's events; tests use
/// `ScriptedInputSource`.

#include <cstdint>
#include <vector>

#include "Engine/Math/Vector.h"

namespace Corvel {

/// Keyboard keys. Printable keys carry their ASCII code (letters lower case); the rest start at 256.
enum class KeyCode : int
{
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = '0', Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A = 'a', B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    UpArrow = 256, DownArrow, LeftArrow, RightArrow,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
};

/// Pointer ids: touches are 0 and up (the finger id); the mouse buttons are negative.
namespace PointerId {
inline constexpr int MouseLeft = -1;
inline constexpr int MouseRight = -2;
inline constexpr int MouseMiddle = -3;
/// The mouse button (0 left, 1 right, 2 middle) of a negative pointer id, or -1 for a touch.
[[nodiscard]] constexpr int MouseButtonOf(int pointerId) noexcept
{
    return pointerId <= MouseLeft && pointerId >= MouseMiddle ? -1 - pointerId : -1;
}
} // namespace PointerId

struct InputEvent
{
    enum class Kind : std::uint8_t
    {
        PointerDown, ///< a finger touches, or a mouse button is pressed
        PointerUp,   ///< the finger lifts, or the mouse button is released
        PointerMove, ///< the finger moves; for a negative id, the mouse moves (buttons held or not)
        KeyDown,
        KeyUp,
    };

    Kind kind = Kind::PointerMove;
    /// Finger id (0 and up) or mouse pointer id (`PointerId`) of pointer events.
    int pointerId = PointerId::MouseLeft;
    /// Screen position in pixels from the bottom left, for pointer events.
    Vector2 position;
    KeyCode key = KeyCode::None;
};

class IInputSource
{
public:
    virtual ~IInputSource() = default;
    /// Appends the events since the last call, in the order they happened. Called once a frame.
    virtual void Poll(std::vector<InputEvent>& out) = 0;
};

} // namespace Corvel
