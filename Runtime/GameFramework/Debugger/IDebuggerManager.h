#pragma once
/// The runtime debugger's window tree. Paths are "/"-separated ("Information/Input/Touch"): split at
/// the first "/", the part before it names a group, unless the "/" is the last character, in which
/// case the whole path names a page. Names are compared exactly.

#include <any>
#include <memory>
#include <span>
#include <string>

#include "GameFramework/Debugger/IDebuggerWindow.h"
#include "GameFramework/Debugger/IDebuggerWindowGroup.h"

namespace QEL {

class IDebuggerManager
{
public:
    virtual ~IDebuggerManager() = default;

    /// While true the selected page path is updated every frame.
    [[nodiscard]] virtual bool GetActiveWindow() const = 0;
    virtual void SetActiveWindow(bool active) = 0;
    [[nodiscard]] virtual std::shared_ptr<IDebuggerWindowGroup> DebuggerWindowRoot() const = 0;
    /// Adds the page at `path`, then runs its `Initialize(args)`. Throws `GameFrameworkException`:
    /// "Path is invalid.", "Debugger window is invalid.", "Debugger window has been registered." and
    /// "Debugger window has been registered, can not create debugger window group.".
    virtual void RegisterDebuggerWindow(const std::string& path, std::shared_ptr<IDebuggerWindow> debuggerWindow,
                                        std::span<const std::any> args = {}) = 0;
    /// Removes the page (or group) at `path` and shuts it down; false when there is none.
    virtual bool UnregisterDebuggerWindow(const std::string& path) = 0;
    /// The page or group at `path`, or null.
    [[nodiscard]] virtual std::shared_ptr<IDebuggerWindow> GetDebuggerWindow(const std::string& path) const = 0;
    /// Selects every segment of `path` in its group (no enter or leave hooks run); false at the first
    /// segment not found, with the levels above it left selected.
    virtual bool SelectDebuggerWindow(const std::string& path) = 0;
};

} // namespace QEL
