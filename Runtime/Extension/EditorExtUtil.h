#pragma once
/// The bridge to editor-only operations. The running application has no editor: every operation does
/// nothing or answers empty or null, except `Instantiate`.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Math/Vector.h"
#include "Engine/Scene/GameObject.h"

namespace QEL {

class EditorExtUtil
{
public:
    static void SavePrefabAsset(Corvel::GameObject* go) { (void)go; }
    static void CreateAsset(const Corvel::Object* asset, std::string_view path) { (void)asset, (void)path; }
    static void SetDirty(const Corvel::Object* dataAsset) { (void)dataAsset; }
    static void ImportAsset(std::string_view path) { (void)path; }
    static void SaveTblConfig(const Corvel::Object* dataAsset) { (void)dataAsset; }
    static void ToggleScriptingDefineSymbols(std::string_view def, bool isOn) { (void)def, (void)isOn; }
    static void ToggleScriptingDefineSymbols(std::string_view def, bool isOn, int type)
    {
        (void)def, (void)isOn, (void)type;
    }
    static void StopGame() {}

    /// The empty string.
    [[nodiscard]] static std::string AssetPathToGUID(std::string_view path) { return ((void)path, std::string()); }
    [[nodiscard]] static std::string GetAssetPath(const Corvel::GameObject* go) { return ((void)go, std::string()); }
    [[nodiscard]] static std::string GetAssetPath(const Corvel::Object* dataAsset)
    {
        return ((void)dataAsset, std::string());
    }

    /// Null.
    [[nodiscard]] static Corvel::Object* GetPrefabParent(const Corvel::Object* asset) { return ((void)asset, nullptr); }
    [[nodiscard]] static std::optional<std::string> GUIDToAssetPath(std::string_view guid)
    {
        return ((void)guid, std::nullopt);
    }
    [[nodiscard]] static std::optional<std::vector<std::string>> GetAssetBundleDependencies(
        std::string_view assetBundleName, bool recursive)
    {
        return ((void)assetBundleName, (void)recursive, std::nullopt);
    }
    [[nodiscard]] static std::optional<std::vector<std::string>> GetAssetPathsFromAssetBundle(
        std::string_view assetBundleName)
    {
        return ((void)assetBundleName, std::nullopt);
    }
    template <class T>
    [[nodiscard]] static T* LoadAssetAtPath(std::string_view assetPath)
    {
        return ((void)assetPath, nullptr);
    }

    /// Null for a null (or destroyed) object; otherwise the engine's copy of it under `parent` (null: a
    /// root) at that world position and rotation.
    static Corvel::GameObject* Instantiate(const Corvel::GameObject* go, Corvel::Vector3 position,
                                           Corvel::Quaternion rotation, Corvel::Transform* parent);
};

} // namespace QEL
