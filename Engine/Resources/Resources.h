#pragma once
/// Built-in resources: content shipped with the application, loaded by name from a root folder
/// (default: <content>/Resources). A name is a "/"-separated path below the root without the suffix:
///
///     text asset  "GameLogic.dll"    -> <root>/GameLogic.dll.bytes, else .txt, else the exact name
///     data asset  "QELGlobalSettings" -> <root>/QELGlobalSettings.asset.json
///     template    "Load/UILoad"       -> <root>/Load/UILoad.template.json   (one object, the schema of
///                                        Engine/Scene/SceneFile.h)
///
/// A data asset is any JSON; one of the form { "class": "<full name>", "fields": { ... } } can also be
/// loaded as an object of that registered class. A missing name (or one that leaves the root, with
/// ".." or a leading "/") gives a null result; a file that exists but is malformed throws
/// `FormatException` naming the file and the place.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Engine/Scene/GameObject.h"

namespace Corvel {

class Resources
{
public:
    /// Sets the root folder; everything loaded so far is unloaded.
    static void SetRoot(std::string root);
    [[nodiscard]] static const std::string& GetRoot();

    /// The raw bytes of a text asset, or nullopt.
    [[nodiscard]] static std::optional<std::string> LoadText(std::string_view name);
    /// A data asset's JSON, or nullopt.
    [[nodiscard]] static std::optional<nlohmann::json> LoadData(std::string_view name);
    /// A data asset created as an object of its registered class, fields set; null when missing.
    /// Loaded once and shared: later calls return the same object.
    [[nodiscard]] static std::shared_ptr<Object> LoadObject(std::string_view name);
    /// A new object of the registered class a data document { "class": ..., "fields": {...} } names,
    /// fields set; `path` names the document in errors (`FormatException`).
    [[nodiscard]] static std::shared_ptr<Object> CreateObject(const nlohmann::json& data, const std::string& path);
    /// A template (an object outside the scene), loaded once and kept; null when missing. Copy it into
    /// the scene with `Instantiate`.
    [[nodiscard]] static Ref<GameObject> LoadTemplate(std::string_view name);
    /// Drops the loaded templates and objects (their handles read null).
    static void UnloadAll();

    /// The file a name maps to for a suffix, or empty when the name is not acceptable.
    [[nodiscard]] static std::string PathOf(std::string_view name, std::string_view suffix);

    struct Internal
    {
        /// Default root, nothing loaded.
        static void Reset();
    };
};

} // namespace Corvel
