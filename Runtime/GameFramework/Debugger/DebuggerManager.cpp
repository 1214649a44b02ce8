/*
 * Keeps debugger pages in a tree addressed by slash-separated paths, in which a group is itself a
 * window and can therefore nest. Path operations peel off the first segment and recurse into the
 * child group until a leaf name remains. Enter, leave and update calls go only to the selected
 * entry at each level, so they run down one path to one page, while shutdown reaches every page.
 * The manager owns the root, forwards path calls to it, passes updates on only while active, and
 * initializes a page once the tree has accepted it.
 */
#include "GameFramework/Debugger/DebuggerManager.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Engine/Core/Type.h"
#include "GameFramework/Exception/GameFrameworkException.h"

CORVEL_INTERFACE(QEL::IDebuggerManager, "QEL.IDebuggerManager")
CORVEL_TYPE(QEL::DebuggerManager, "QEL.DebuggerManager", QEL::GameFrameworkModule, QEL::IDebuggerManager)

namespace QEL {
namespace {

// Splits at the first "/": false (a leaf name) when there is none or it is the last character.
bool SplitPath(const std::string& path, std::string& group, std::string& rest)
{
    // "a/b/c" gives group "a" and rest "b/c"; "a" and "a/" stay whole as leaf names. The rest is
    // therefore never empty when this returns true, which the recursive calls rely on.
    const std::size_t slash = path.find('/');
    if (slash == std::string::npos || slash == path.size() - 1)
        return false;
    group = path.substr(0, slash);
    rest = path.substr(slash + 1);
    return true;
}

} // namespace

class DebuggerManager::DebuggerWindowGroup final : public IDebuggerWindowGroup
{
public:
    [[nodiscard]] int DebuggerWindowCount() const override { return static_cast<int>(m_DebuggerWindows.size()); }
    [[nodiscard]] int GetSelectedIndex() const override { return m_SelectedIndex; }
    void SetSelectedIndex(int index) override { m_SelectedIndex = index; }

    [[nodiscard]] std::shared_ptr<IDebuggerWindow> SelectedWindow() const override
    {
        // SetSelectedIndex stores any value unchecked, so the range is tested here; an index
        // outside the list simply means that no window is selected.
        if (m_SelectedIndex < 0 || m_SelectedIndex >= DebuggerWindowCount())
            return nullptr;
        return m_DebuggerWindows[static_cast<std::size_t>(m_SelectedIndex)].second;
    }

    [[nodiscard]] const std::vector<std::string>& GetDebuggerWindowNames() const override
    {
        return m_DebuggerWindowNames;
    }

    // Pages get their arguments from the manager when they are registered, so a group has nothing
    // to pass on.
    void Initialize(std::span<const std::any> args) override { (void)args; }

    void Shutdown() override
    {
        // Taken out first: a page that changes the tree while shutting down finds it already empty.
        auto windows = std::move(m_DebuggerWindows);
        // A moved-from vector has an unspecified content, so it is cleared explicitly before the
        // names are rebuilt from it.
        m_DebuggerWindows.clear();
        m_SelectedIndex = 0;
        RefreshDebuggerWindowNames();
        for (auto& [name, window] : windows)
            window->Shutdown();
    }

    void OnEnter() override
    {
        // The local shared_ptr keeps the page alive for the whole call, even if the page
        // unregisters itself from inside it. The same holds for OnLeave and OnUpdate.
        if (auto window = SelectedWindow())
            window->OnEnter();
    }

    void OnLeave() override
    {
        if (auto window = SelectedWindow())
            window->OnLeave();
    }

    void OnUpdate(float elapseSeconds, float realElapseSeconds) override
    {
        if (auto window = SelectedWindow())
            window->OnUpdate(elapseSeconds, realElapseSeconds);
    }

    // Unlike enter, leave and update, drawing is not forwarded to the selected window.
    void OnDraw() override {}

    [[nodiscard]] std::shared_ptr<IDebuggerWindow> GetDebuggerWindow(const std::string& path) const override
    {
        if (path.empty())
            return nullptr;
        std::string group;
        std::string rest;
        if (!SplitPath(path, group, rest))
            return Find(path);
        // The temporary shared_ptr ends with this statement, but the entry in m_DebuggerWindows
        // still owns the child. An unknown name and a plain page both give null here.
        auto* child = dynamic_cast<DebuggerWindowGroup*>(Find(group).get());
        return child != nullptr ? child->GetDebuggerWindow(rest) : nullptr;
    }

    void RegisterDebuggerWindow(const std::string& path, std::shared_ptr<IDebuggerWindow> debuggerWindow) override
    {
        if (path.empty())
            throw GameFrameworkException("Path is invalid.");
        if (debuggerWindow == nullptr)
            throw GameFrameworkException("Debugger window is invalid.");
        std::string group;
        std::string rest;
        if (!SplitPath(path, group, rest)) {
            // Pages and groups share one set of names per level, so a page cannot take the name of
            // an existing group either.
            if (Find(path) != nullptr)
                throw GameFrameworkException("Debugger window has been registered.");
            m_DebuggerWindows.emplace_back(path, std::move(debuggerWindow));
            RefreshDebuggerWindowNames();
            return;
        }
        std::shared_ptr<IDebuggerWindow> entry = Find(group);
        auto child = std::dynamic_pointer_cast<DebuggerWindowGroup>(entry);
        if (entry != nullptr && child == nullptr)
            throw GameFrameworkException("Debugger window has been registered, can not create debugger window group.");
        // Groups are created on demand. A new group is empty, so the name checks further down
        // cannot reject the page and leave an empty group behind.
        if (child == nullptr) {
            child = std::make_shared<DebuggerWindowGroup>();
            m_DebuggerWindows.emplace_back(group, child);
            RefreshDebuggerWindowNames();
        }
        child->RegisterDebuggerWindow(rest, std::move(debuggerWindow));
    }

    bool UnregisterDebuggerWindow(const std::string& path)
    {
        if (path.empty())
            return false;
        std::string group;
        std::string rest;
        if (SplitPath(path, group, rest)) {
            auto* child = dynamic_cast<DebuggerWindowGroup*>(Find(group).get());
            return child != nullptr && child->UnregisterDebuggerWindow(rest);
        }
        const int index = IndexOf(path);
        if (index < 0)
            return false;
        // Holds the window past the erase, so that its Shutdown runs last, when entries, names and
        // selection already agree. If the entry is a group, its Shutdown takes down all pages
        // below it.
        std::shared_ptr<IDebuggerWindow> window = std::move(m_DebuggerWindows[static_cast<std::size_t>(index)].second);
        m_DebuggerWindows.erase(m_DebuggerWindows.begin() + index);
        // The selection stays on the same entry; when that entry was the one removed, it moves to the
        // entry now at its place (the last one at the end, 0 when empty). A stale index would select
        // another page, or at the root read as the Close tab.
        if (index < m_SelectedIndex)
            --m_SelectedIndex;
        // With three entries and index 2 selected, removing entry 0 gives index 1, the same page;
        // removing entry 2 also gives 1, now the last page.
        m_SelectedIndex = std::clamp(m_SelectedIndex, 0, std::max(0, DebuggerWindowCount() - 1));
        RefreshDebuggerWindowNames();
        window->Shutdown();
        return true;
    }

    bool SelectDebuggerWindow(const std::string& path)
    {
        if (path.empty())
            return false;
        std::string group;
        std::string rest;
        const bool inner = SplitPath(path, group, rest);
        const int index = IndexOf(inner ? group : path);
        if (index < 0)
            return false;
        // Each level is selected on the way down, before the rest of the path is looked up. Only
        // indices change; OnEnter and OnLeave are not called from here.
        m_SelectedIndex = index;
        if (!inner)
            return true;
        auto* child = dynamic_cast<DebuggerWindowGroup*>(m_DebuggerWindows[static_cast<std::size_t>(index)].second.get());
        return child != nullptr && child->SelectDebuggerWindow(rest);
    }

private:
    [[nodiscard]] int IndexOf(const std::string& name) const
    {
        for (std::size_t i = 0; i < m_DebuggerWindows.size(); ++i)
            if (m_DebuggerWindows[i].first == name)
                return static_cast<int>(i);
        return -1;
    }

    [[nodiscard]] std::shared_ptr<IDebuggerWindow> Find(const std::string& name) const
    {
        const int index = IndexOf(name);
        return index < 0 ? nullptr : m_DebuggerWindows[static_cast<std::size_t>(index)].second;
    }

    void RefreshDebuggerWindowNames()
    {
        // Rebuilt after every change to the entries, so that position i in both lists means the
        // same window. Callers of GetDebuggerWindowNames hold a reference and see the new content.
        m_DebuggerWindowNames.clear();
        for (const auto& entry : m_DebuggerWindows)
            m_DebuggerWindowNames.push_back(entry.first);
    }

    // Kept in registration order, with names unique within the group because registration rejects
    // duplicates.
    std::vector<std::pair<std::string, std::shared_ptr<IDebuggerWindow>>> m_DebuggerWindows;
    int m_SelectedIndex = 0;
    std::vector<std::string> m_DebuggerWindowNames;
};

// The root exists from construction on and is only emptied by Shutdown, never reset, so the other
// methods use it without a null check.
DebuggerManager::DebuggerManager() : m_DebuggerWindowRoot(std::make_shared<DebuggerWindowGroup>()) {}

DebuggerManager::~DebuggerManager() = default;

std::shared_ptr<IDebuggerWindowGroup> DebuggerManager::DebuggerWindowRoot() const
{
    return m_DebuggerWindowRoot;
}

void DebuggerManager::Update(float elapseSeconds, float realElapseSeconds)
{
    if (!m_ActiveWindow)
        return;
    m_DebuggerWindowRoot->OnUpdate(elapseSeconds, realElapseSeconds);
}

void DebuggerManager::Shutdown()
{
    m_ActiveWindow = false;
    m_DebuggerWindowRoot->Shutdown();
}

void DebuggerManager::RegisterDebuggerWindow(const std::string& path, std::shared_ptr<IDebuggerWindow> debuggerWindow,
                                             std::span<const std::any> args)
{
    if (path.empty())
        throw GameFrameworkException("Path is invalid.");
    if (debuggerWindow == nullptr)
        throw GameFrameworkException("Debugger window is invalid.");
    // Taken before the move empties the shared_ptr. Registering first means that a rejected path
    // throws before Initialize runs; an accepted page is already in the tree when it is
    // initialized.
    IDebuggerWindow* window = debuggerWindow.get();
    m_DebuggerWindowRoot->RegisterDebuggerWindow(path, std::move(debuggerWindow));
    window->Initialize(args);
}

bool DebuggerManager::UnregisterDebuggerWindow(const std::string& path)
{
    return m_DebuggerWindowRoot->UnregisterDebuggerWindow(path);
}

std::shared_ptr<IDebuggerWindow> DebuggerManager::GetDebuggerWindow(const std::string& path) const
{
    return m_DebuggerWindowRoot->GetDebuggerWindow(path);
}

bool DebuggerManager::SelectDebuggerWindow(const std::string& path)
{
    return m_DebuggerWindowRoot->SelectDebuggerWindow(path);
}

} // namespace QEL
