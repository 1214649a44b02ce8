/*
 * Holds one process-wide input state that the static queries read. Each frame `Internal::Update`
 * clears the one-frame flags, drops finished touches, polls the source and passes its events to
 * `Apply`, which sends keys to ApplyKey and the rest to ApplyPointer. Negative pointer ids belong
 * to the mouse, the others are fingers. A finger can also drive a simulated button 0, kept apart
 * from the real one: the ordinary mouse queries merge the two, while the `GetReal` functions read
 * the mouse alone. No lock is taken, so calls must not overlap between threads.
 */
#include "Engine/Input/Input.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "Engine/Core/Exception.h"

namespace Corvel {
namespace {

// `Held` lasts from press to release, `Down` and `Up` until the next update. A press and release
// within one frame leaves both flags set and `Held` false.
struct ButtonState
{
    bool Held = false;
    bool Down = false;
    bool Up = false;
};

struct State
{
    std::shared_ptr<IInputSource> Source;
    std::vector<InputEvent> Events; // reused each frame
    std::array<ButtonState, 3> Mouse;
    ButtonState Simulated;   // mouse button 0 as driven by the first touch
    int SimulatingFinger = -1; // the finger that drives it, or -1
    Vector2 MousePosition;
    Vector2 SimulatedPosition;
    std::vector<Touch> Touches;
    std::unordered_set<int> KeysHeld;
    std::unordered_set<int> KeysDown;
    std::unordered_set<int> KeysUp;
    bool Simulate = true;
};

State& S()
{
    // Built on first use, so it also works when called from another static initialiser.
    static State s;
    return s;
}

bool ValidButton(int button) noexcept { return button >= 0 && button < 3; }

// Ended touches stay listed for the rest of their frame and are skipped here. The pointer holds
// only until the touch list is changed.
Touch* FindLive(State& s, int fingerId)
{
    for (Touch& t : s.Touches)
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
            return &t;
    return nullptr;
}

bool AnyLiveTouch(const State& s)
{
    return std::any_of(s.Touches.begin(), s.Touches.end(), [](const Touch& t) {
        return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    });
}

void ApplyPointer(State& s, const InputEvent& e)
{
    if (e.pointerId < 0) {
        // Set before the button is examined, so plain moves and unknown buttons update the
        // position too.
        s.MousePosition = e.position;
        const int button = PointerId::MouseButtonOf(e.pointerId);
        if (e.kind == InputEvent::Kind::PointerMove || button < 0)
            return;
        ButtonState& b = s.Mouse[static_cast<std::size_t>(button)];
        // Checking `Held` makes a repeated press or a release without a press leave the flags
        // alone.
        if (e.kind == InputEvent::Kind::PointerDown && !b.Held) {
            b.Held = true;
            b.Down = true;
        } else if (e.kind == InputEvent::Kind::PointerUp && b.Held) {
            b.Held = false;
            b.Up = true;
        }
        return;
    }
    Touch* live = FindLive(s, e.pointerId);
    // Remembered before the switch, because lifting the finger clears `SimulatingFinger` and the
    // final position must still be stored below.
    const bool drove = s.SimulatingFinger == e.pointerId;
    switch (e.kind) {
    case InputEvent::Kind::PointerDown:
        if (live)
            return; // already down
        // A finger lifted and put down again within one frame: the new touch replaces the ended one.
        s.Touches.erase(std::remove_if(s.Touches.begin(), s.Touches.end(),
                                       [&](const Touch& t) { return t.fingerId == e.pointerId; }),
                        s.Touches.end());
        // Simulation starts only when no other finger is down. If the driving finger lifts while a
        // second one stays, neither that one nor a third takes over until all are up.
        if (s.Simulate && s.SimulatingFinger < 0 && !AnyLiveTouch(s)) {
            s.SimulatingFinger = e.pointerId;
            s.Simulated.Held = true;
            s.Simulated.Down = true;
        }
        s.Touches.push_back(Touch{e.pointerId, e.position, {}, TouchPhase::Began});
        break;
    case InputEvent::Kind::PointerMove:
        if (!live)
            return;
        // Adds up all moves of a frame: going from 10 to 13 to 18 gives a delta of 8.
        live->deltaPosition = live->deltaPosition + (e.position - live->position);
        live->position = e.position;
        // A touch that moves in its first frame stays `Began`, so readers do not miss its start.
        if (live->phase != TouchPhase::Began)
            live->phase = TouchPhase::Moved;
        break;
    case InputEvent::Kind::PointerUp:
        if (!live)
            return;
        live->deltaPosition = live->deltaPosition + (e.position - live->position);
        live->position = e.position;
        // The touch remains in the list, so this frame's readers see it end; the next update
        // removes it.
        live->phase = TouchPhase::Ended;
        if (s.SimulatingFinger == e.pointerId) {
            s.SimulatingFinger = -1;
            s.Simulated.Held = false;
            s.Simulated.Up = true;
        }
        break;
    default:
        return;
    }
    if (drove || s.SimulatingFinger == e.pointerId)
        s.SimulatedPosition = e.position;
}

void ApplyKey(State& s, const InputEvent& e)
{
    const int key = static_cast<int>(e.key);
    if (e.kind == InputEvent::Kind::KeyDown) {
        // Key repeat sends further presses of a held key; the insertion then fails and no new
        // `KeysDown` entry appears.
        if (s.KeysHeld.insert(key).second)
            s.KeysDown.insert(key);
    } else if (s.KeysHeld.erase(key) > 0) {
        // Reached only if the key was held, so a stray release is not reported.
        s.KeysUp.insert(key);
    }
}

} // namespace

bool Input::GetMouseButton(int button) noexcept
{
    if (!ValidButton(button))
        return false;
    return S().Mouse[static_cast<std::size_t>(button)].Held || (button == 0 && S().Simulated.Held);
}
bool Input::GetMouseButtonDown(int button) noexcept
{
    if (!ValidButton(button))
        return false;
    return S().Mouse[static_cast<std::size_t>(button)].Down || (button == 0 && S().Simulated.Down);
}
bool Input::GetMouseButtonUp(int button) noexcept
{
    if (!ValidButton(button))
        return false;
    return S().Mouse[static_cast<std::size_t>(button)].Up || (button == 0 && S().Simulated.Up);
}

Vector3 Input::GetMousePosition() noexcept
{
    const State& s = S();
    // The primary touch moves the pointer while it drives the button (and in the frame it lifts).
    const bool touchDriven = s.SimulatingFinger >= 0 || s.Simulated.Up;
    const Vector2 p = touchDriven ? s.SimulatedPosition : s.MousePosition;
    return {p.x, p.y, 0.0f};
}

bool Input::GetKey(KeyCode key) noexcept { return S().KeysHeld.count(static_cast<int>(key)) > 0; }
bool Input::GetKeyDown(KeyCode key) noexcept { return S().KeysDown.count(static_cast<int>(key)) > 0; }
bool Input::GetKeyUp(KeyCode key) noexcept { return S().KeysUp.count(static_cast<int>(key)) > 0; }
bool Input::GetAnyKeyDown() noexcept
{
    const State& s = S();
    // Real mouse buttons and the simulated one count as keys here.
    return !s.KeysDown.empty() || s.Simulated.Down ||
           std::any_of(s.Mouse.begin(), s.Mouse.end(), [](const ButtonState& b) { return b.Down; });
}

int Input::touchCount() noexcept { return static_cast<int>(S().Touches.size()); }
Touch Input::GetTouch(int index)
{
    if (index < 0 || index >= touchCount())
        throw ArgumentOutOfRangeException("index", "Index out of bounds.");
    // Returns a copy. Indices shift when earlier touches are removed, so follow a finger across
    // frames by its `fingerId`.
    return S().Touches[static_cast<std::size_t>(index)];
}
const std::vector<Touch>& Input::GetTouches() noexcept { return S().Touches; }

bool Input::GetSimulateMouseWithTouches() noexcept { return S().Simulate; }
void Input::SetSimulateMouseWithTouches(bool simulate) noexcept
{
    State& s = S();
    s.Simulate = simulate;
    // Switching off during a touch releases the simulated button without an `Up`. After switching
    // on again, a new press is needed.
    if (!simulate) {
        s.SimulatingFinger = -1;
        s.Simulated = ButtonState();
    }
}

void Input::SetSource(std::shared_ptr<IInputSource> source) { S().Source = std::move(source); }
const std::shared_ptr<IInputSource>& Input::GetSource() noexcept { return S().Source; }

// Replaces the list directly, without driving the simulated button.
void Input::Internal::SetTouches(std::vector<Touch> touches) { S().Touches = std::move(touches); }

void Input::Internal::Update()
{
    State& s = S();
    // The flags are cleared before polling, so that those set by the new events last for the whole
    // frame.
    for (ButtonState& b : s.Mouse)
        b.Down = b.Up = false;
    s.Simulated.Down = s.Simulated.Up = false;
    s.KeysDown.clear();
    s.KeysUp.clear();
    // Must come before the loop below, which would otherwise turn ended touches back into live
    // ones.
    s.Touches.erase(std::remove_if(s.Touches.begin(), s.Touches.end(),
                                   [](const Touch& t) {
                                       return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                   }),
                    s.Touches.end());
    for (Touch& t : s.Touches) {
        // The default for a finger without events this frame; a move event changes it to `Moved`.
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    s.Events.clear();
    if (s.Source) {
        auto source = s.Source; // a source may replace itself while polled
        source->Poll(s.Events);
    }
    Apply(s.Events); // applying never touches the event buffer, which is reused next frame
}

// Clears nothing itself, so events applied between two updates add to the current frame.
void Input::Internal::Apply(const std::vector<InputEvent>& events)
{
    State& s = S();
    for (const InputEvent& e : events) {
        if (e.kind == InputEvent::Kind::KeyDown || e.kind == InputEvent::Kind::KeyUp)
            ApplyKey(s, e);
        else
            ApplyPointer(s, e);
    }
}

bool Input::Internal::GetRealMouseButton(int button) noexcept
{
    return ValidButton(button) && S().Mouse[static_cast<std::size_t>(button)].Held;
}
bool Input::Internal::GetRealMouseButtonDown(int button) noexcept
{
    return ValidButton(button) && S().Mouse[static_cast<std::size_t>(button)].Down;
}
bool Input::Internal::GetRealMouseButtonUp(int button) noexcept
{
    return ValidButton(button) && S().Mouse[static_cast<std::size_t>(button)].Up;
}
Vector2 Input::Internal::GetRealMousePosition() noexcept { return S().MousePosition; }

// Also drops the source and switches touch simulation back on.
void Input::Internal::Reset() { S() = State(); }

} // namespace Corvel
