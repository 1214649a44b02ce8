#pragma once
/// Scene loading. The driver sets the list of scene files (the build list: index 0 is the start scene);
/// `LoadScene` requests a load, which the frame loop carries out at the start of the next frame: the
/// new file is read and built first (a bad file is logged and changes nothing), then every root object
/// not kept across loads is torn down, then the new objects enter the scene and get OnCreate/OnEnabled
/// in scene order.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Corvel {

class GameObject;

struct Scene
{
    std::string name; ///< file name without ".scene.json"
    std::string path;
    int buildIndex = -1;
    [[nodiscard]] bool IsValid() const noexcept { return !path.empty(); }
};

class SceneManager
{
public:
    /// The scene files of the build, in index order.
    static void SetBuildScenes(std::vector<std::string> paths);
    [[nodiscard]] static const std::vector<std::string>& GetBuildScenes();
    [[nodiscard]] static int sceneCountInBuildSettings();
    /// Requests a load of the scene at this build index; false (and an error logged) when there is none.
    static bool LoadScene(int buildIndex);
    /// Requests a load by scene name or by a path of the build list.
    static bool LoadScene(std::string_view nameOrPath);
    /// Puts objects built outside the scene (a scene from a package) into it at once: with `additive`
    /// beside the current roots, otherwise in place of every root not kept across loads. The scene
    /// becomes the active one and is returned (build index -1).
    static Scene ActivateLoadedScene(std::string name, std::string path, std::vector<std::unique_ptr<GameObject>> objects,
                                     bool additive);
    /// The scene loaded last (invalid before the first load).
    [[nodiscard]] static const Scene& GetActiveScene();
    /// The objects at the top of the scene.
    [[nodiscard]] static int GetRootCount();
    [[nodiscard]] static bool IsLoadPending();
    /// The error of the latest load, empty when it succeeded.
    [[nodiscard]] static const std::string& GetLastLoadError();
    /// The name of a scene file: its file name without ".scene.json" (or its last extension).
    [[nodiscard]] static std::string NameOfPath(std::string_view path);

    struct Internal
    {
        /// Carries out a pending load (frame loop). Returns false when none was pending or it failed.
        static bool RunPendingLoad();
        static void Reset();
    };
};

} // namespace Corvel
