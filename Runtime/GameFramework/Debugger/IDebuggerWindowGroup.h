#pragma once
/// An inner node of the debugger's window tree: named entries (pages or groups) in registration order,
/// shown as a tab bar, one of them selected.

#include <memory>
#include <string>
#include <vector>

#include "GameFramework/Debugger/IDebuggerWindow.h"

namespace QEL {

class IDebuggerWindowGroup : public IDebuggerWindow
{
public:
    [[nodiscard]] virtual int DebuggerWindowCount() const = 0;
    [[nodiscard]] virtual int GetSelectedIndex() const = 0;
    virtual void SetSelectedIndex(int index) = 0;
    /// The entry at the selected index; null when the index is out of range.
    [[nodiscard]] virtual std::shared_ptr<IDebuggerWindow> SelectedWindow() const = 0;
    /// The entries' names in list order.
    [[nodiscard]] virtual const std::vector<std::string>& GetDebuggerWindowNames() const = 0;
    /// The page or group at `path` below this group, or null.
    [[nodiscard]] virtual std::shared_ptr<IDebuggerWindow> GetDebuggerWindow(const std::string& path) const = 0;
    /// Adds `debuggerWindow` at `path`, creating the groups on the way. Throws `GameFrameworkException`
    /// for an empty path, a null page, a taken name or a group segment that names a page.
    virtual void RegisterDebuggerWindow(const std::string& path, std::shared_ptr<IDebuggerWindow> debuggerWindow) = 0;
};

} // namespace QEL
