#pragma once
/// A page of the runtime debugger. Pages are registered in the window tree under a "/" path; the
/// framework's own pages and pages of the game code implement this.

#include <any>
#include <span>

namespace QEL {

class IDebuggerWindow
{
public:
    virtual ~IDebuggerWindow() = default;

    /// Runs once, right after the page was registered, with the registration's arguments.
    virtual void Initialize(std::span<const std::any> args) = 0;
    /// Runs when the page is removed from the tree or the tree shuts down.
    virtual void Shutdown() = 0;
    /// The page's tab was selected.
    virtual void OnEnter() = 0;
    /// Another tab was selected.
    virtual void OnLeave() = 0;
    /// Every frame while the debugger is active and the page is on the selected path.
    virtual void OnUpdate(float elapseSeconds, float realElapseSeconds) = 0;
    /// Draws the page in the GUI pass.
    virtual void OnDraw() = 0;
};

} // namespace QEL
