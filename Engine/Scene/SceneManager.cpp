/*
 * Keeps the build list, the active scene and at most one requested load in a single static state,
 * and swaps the scene's roots when a load is carried out. LoadScene only records the request;
 * Internal::RunPendingLoad later builds the objects from the file, removes the old roots, attaches
 * the new ones and activates them together. ActivateLoadedScene takes objects that are already
 * built and does its swap at once, leaving any recorded request in place.
 */
#include "Engine/Scene/SceneManager.h"

#include "Engine/Console/Console.h"
#include "Engine/Core/Exception.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/SceneFile.h"
#include "Engine/Scene/World.h"

namespace Corvel {
namespace {

struct State
{
    std::vector<std::string> BuildScenes;
    Scene Active;
    bool Pending = false;
    Scene Requested;
    std::string LastError;
};

State& S()
{
    static State s;
    return s;
}

} // namespace

void SceneManager::SetBuildScenes(std::vector<std::string> paths) { S().BuildScenes = std::move(paths); }
const std::vector<std::string>& SceneManager::GetBuildScenes() { return S().BuildScenes; }
int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(S().BuildScenes.size()); }

// Works on the text alone, without touching the disk: "Scenes/Menu.scene.json" gives "Menu" and
// "a/b.tar.gz" gives "b.tar". A dot at the start is no extension, so ".hidden" stays whole.
std::string SceneManager::NameOfPath(std::string_view path)
{
    const auto slash = path.find_last_of('/');
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    constexpr std::string_view suffix = ".scene.json";
    if (file.size() > suffix.size() && file.substr(file.size() - suffix.size()) == suffix)
        file.remove_suffix(suffix.size());
    else if (const auto dot = file.find_last_of('.'); dot != std::string_view::npos && dot > 0)
        file = file.substr(0, dot);
    return std::string(file);
}

bool SceneManager::LoadScene(int buildIndex)
{
    State& s = S();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(s.BuildScenes.size())) {
        Console::LogError("Scene with build index " + std::to_string(buildIndex) +
                          " couldn't be loaded because it is not in the build list.");
        return false;
    }
    const std::string& path = s.BuildScenes[static_cast<std::size_t>(buildIndex)];
    // A later request overwrites an earlier one that has not run yet. The path is copied, so
    // changing the build list afterwards does not alter the request.
    s.Requested = Scene{NameOfPath(path), path, buildIndex};
    s.Pending = true;
    return true;
}

bool SceneManager::LoadScene(std::string_view nameOrPath)
{
    State& s = S();
    // The first entry that matches by full path or by short name wins, so of two files with the
    // same name in different folders the lower index is loaded.
    for (std::size_t i = 0; i < s.BuildScenes.size(); ++i)
        if (s.BuildScenes[i] == nameOrPath || NameOfPath(s.BuildScenes[i]) == nameOrPath)
            return LoadScene(static_cast<int>(i));
    Console::LogError("Scene '" + std::string(nameOrPath) +
                      "' couldn't be loaded because it is not in the build list.");
    return false;
}

const Scene& SceneManager::GetActiveScene() { return S().Active; }
bool SceneManager::IsLoadPending() { return S().Pending; }
const std::string& SceneManager::GetLastLoadError() { return S().LastError; }

bool SceneManager::Internal::RunPendingLoad()
{
    State& s = S();
    if (!s.Pending)
        return false;
    // Cleared before any hook can run: a LoadScene call made from a hook during this load then
    // stays pending for the next run. The request is copied for the same reason, as such a call
    // overwrites Requested.
    s.Pending = false;
    const Scene next = s.Requested;
    std::vector<std::unique_ptr<GameObject>> objects;
    try {
        objects = SceneFile::LoadObjects(next.path);
    } catch (const std::exception& e) {
        s.LastError = e.what();
        Console::LogError("Scene '" + next.name + "' couldn't be loaded: " + s.LastError);
        return false;
    }
    s.LastError.clear();
    internal::World::DestroySceneRoots();
    s.Active = next;
    std::vector<GameObject*> roots;
    for (auto& o : objects)
        roots.push_back(internal::World::AttachToScene(std::move(o), nullptr, false));
    // Activation waits until every root is attached, so the first hook already finds the whole
    // scene in place.
    internal::World::ActivateAll(roots);
    return true;
}

Scene SceneManager::ActivateLoadedScene(std::string name, std::string path,
                                        std::vector<std::unique_ptr<GameObject>> objects, bool additive)
{
    State& s = S();
    if (!additive)
        internal::World::DestroySceneRoots();
    // The new scene becomes the active one even when it is added beside the current roots.
    s.Active = Scene{std::move(name), std::move(path), -1};
    std::vector<GameObject*> roots;
    for (auto& o : objects)
        roots.push_back(internal::World::AttachToScene(std::move(o), nullptr, false));
    internal::World::ActivateAll(roots);
    Time::Internal::MarkLevelLoaded();
    return s.Active;
}

int SceneManager::GetRootCount()
{
    return static_cast<int>(internal::World::Roots().size());
}

void SceneManager::Internal::Reset()
{
    State& s = S();
    s = State();
}

} // namespace Corvel
