#pragma once
/// The runtime debugger's manager (priority -1): owns the window tree's root group, updates the
/// selected page path while active and shuts every page down with the framework.

#include <memory>

#include "GameFramework/Debugger/IDebuggerManager.h"
#include "GameFramework/GameFrameworkModule.h"

namespace QEL {

class DebuggerManager final : public GameFrameworkModule, public IDebuggerManager
{
public:
    DebuggerManager();
    ~DebuggerManager() override;

    [[nodiscard]] int Priority() const override { return -1; }

    [[nodiscard]] bool GetActiveWindow() const override { return m_ActiveWindow; }
    void SetActiveWindow(bool active) override { m_ActiveWindow = active; }
    [[nodiscard]] std::shared_ptr<IDebuggerWindowGroup> DebuggerWindowRoot() const override;
    void RegisterDebuggerWindow(const std::string& path, std::shared_ptr<IDebuggerWindow> debuggerWindow,
                                std::span<const std::any> args = {}) override;
    bool UnregisterDebuggerWindow(const std::string& path) override;
    [[nodiscard]] std::shared_ptr<IDebuggerWindow> GetDebuggerWindow(const std::string& path) const override;
    bool SelectDebuggerWindow(const std::string& path) override;

protected:
    void Update(float elapseSeconds, float realElapseSeconds) override;
    void Shutdown() override;

private:
    class DebuggerWindowGroup;

    std::shared_ptr<DebuggerWindowGroup> m_DebuggerWindowRoot;
    bool m_ActiveWindow = false;
};

} // namespace QEL
