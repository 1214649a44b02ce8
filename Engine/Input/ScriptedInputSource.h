#pragma once
/// An input source that plays a script frame by frame (tests). Each `Frame()` opens the next frame's
/// list of events; every poll hands over one frame's list, and an empty one once the script ran out.
///
///     auto script = std::make_shared<ScriptedInputSource>();
///     script->Frame().TouchDown(0, {100, 200});
///     script->Frame();                       // a frame with no event
///     script->Frame().TouchUp(0, {100, 200});
///     Input::SetSource(script);

#include <cstddef>
#include <deque>
#include <vector>

#include "Engine/Input/InputSource.h"

namespace Corvel {

class ScriptedInputSource final : public IInputSource
{
public:
    /// Opens the next frame of the script; the calls below add to it.
    ScriptedInputSource& Frame();
    /// Adds `count` frames with no events.
    ScriptedInputSource& Idle(int count);

    ScriptedInputSource& TouchDown(int fingerId, Vector2 position);
    ScriptedInputSource& TouchMove(int fingerId, Vector2 position);
    ScriptedInputSource& TouchUp(int fingerId, Vector2 position);
    /// Mouse buttons: 0 left, 1 right, 2 middle.
    ScriptedInputSource& MouseDown(int button, Vector2 position);
    ScriptedInputSource& MouseUp(int button, Vector2 position);
    ScriptedInputSource& MouseMove(Vector2 position);
    ScriptedInputSource& KeyDown(KeyCode key);
    ScriptedInputSource& KeyUp(KeyCode key);
    /// Any event.
    ScriptedInputSource& Add(const InputEvent& event);

    /// Frames of the script not yet polled.
    [[nodiscard]] std::size_t PendingFrames() const noexcept { return m_Frames.size(); }

    void Poll(std::vector<InputEvent>& out) override;

private:
    std::deque<std::vector<InputEvent>> m_Frames;
};

} // namespace Corvel
