/*
 * Builds a queue of per-frame event lists through chained calls and plays it back from the front.
 * The typed helpers check their ids, build one event and pass it to Add, which appends to the
 * newest frame, while Poll removes the oldest. Both ends share one deque, so events added while
 * the script is playing land in the last frame still waiting.
 */
#include "Engine/Input/ScriptedInputSource.h"

#include "Engine/Core/Exception.h"

namespace Corvel {
namespace {

InputEvent Pointer(InputEvent::Kind kind, int id, Vector2 position)
{
    InputEvent e;
    e.kind = kind;
    e.pointerId = id;
    e.position = position;
    return e;
}

// Maps buttons 0, 1 and 2 to pointer ids -1, -2 and -3, the inverse of PointerId::MouseButtonOf.
int MousePointer(int button)
{
    if (button < 0 || button > 2)
        throw ArgumentOutOfRangeException("button", "A mouse button is 0, 1 or 2.");
    return -1 - button;
}

// A negative id would read as a mouse pointer, so it is refused before an event is built.
int Finger(int id)
{
    if (id < 0)
        throw ArgumentOutOfRangeException("fingerId", "A finger id is 0 or more.");
    return id;
}

} // namespace

ScriptedInputSource& ScriptedInputSource::Frame()
{
    m_Frames.emplace_back();
    return *this;
}

ScriptedInputSource& ScriptedInputSource::Idle(int count)
{
    for (int i = 0; i < count; ++i)
        m_Frames.emplace_back();
    return *this;
}

ScriptedInputSource& ScriptedInputSource::Add(const InputEvent& event)
{
    // An event added before the first Frame(), or after every frame was polled, opens its own
    // frame; back() needs a non-empty deque.
    if (m_Frames.empty())
        m_Frames.emplace_back();
    m_Frames.back().push_back(event);
    return *this;
}

ScriptedInputSource& ScriptedInputSource::TouchDown(int fingerId, Vector2 position)
{
    return Add(Pointer(InputEvent::Kind::PointerDown, Finger(fingerId), position));
}
ScriptedInputSource& ScriptedInputSource::TouchMove(int fingerId, Vector2 position)
{
    return Add(Pointer(InputEvent::Kind::PointerMove, Finger(fingerId), position));
}
ScriptedInputSource& ScriptedInputSource::TouchUp(int fingerId, Vector2 position)
{
    return Add(Pointer(InputEvent::Kind::PointerUp, Finger(fingerId), position));
}
ScriptedInputSource& ScriptedInputSource::MouseDown(int button, Vector2 position)
{
    return Add(Pointer(InputEvent::Kind::PointerDown, MousePointer(button), position));
}
ScriptedInputSource& ScriptedInputSource::MouseUp(int button, Vector2 position)
{
    return Add(Pointer(InputEvent::Kind::PointerUp, MousePointer(button), position));
}
ScriptedInputSource& ScriptedInputSource::MouseMove(Vector2 position)
{
    return Add(Pointer(InputEvent::Kind::PointerMove, PointerId::MouseLeft, position));
}
ScriptedInputSource& ScriptedInputSource::KeyDown(KeyCode key)
{
    InputEvent e;
    e.kind = InputEvent::Kind::KeyDown;
    e.key = key;
    return Add(e);
}
ScriptedInputSource& ScriptedInputSource::KeyUp(KeyCode key)
{
    InputEvent e;
    e.kind = InputEvent::Kind::KeyUp;
    e.key = key;
    return Add(e);
}

void ScriptedInputSource::Poll(std::vector<InputEvent>& out)
{
    if (m_Frames.empty())
        return;
    // Appends, so events already in the caller's list stay ahead of these.
    out.insert(out.end(), m_Frames.front().begin(), m_Frames.front().end());
    m_Frames.pop_front();
}

} // namespace Corvel
