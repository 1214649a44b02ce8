#pragma once
/// Scene and template files (JSON).
///
/// A scene file holds the scene's root objects in order:
///
///     { "objects": [ <object>, ... ] }
///
/// A template file (a built-in resource, see Engine/Resources/Resources.h) holds one <object>.
/// An <object> is
///
///     {
///       "name": "UIRoot",                 string, required
///       "active": true,                   bool, default true
///       "layer": 0,                       integer, default 0
///       "position": [0, 0, 0],            local position, default zero
///       "rotation": [0, 0, 0, 1],         local rotation quaternion (x, y, z, w), default identity
///       "scale": [1, 1, 1],               local scale, default one
///       "components": [                   in order, after the transform
///         { "class": "QEL.RootModule",    full name of a registered component class, required
///           "enabled": true,              bool, default true
///           "fields": { "m_FrameRate": 60 } }   values set through the class's field codecs
///       ],
///       "children": [ <object>, ... ]     in order
///     }
///
/// A field of type `Ref<T>` takes a reference: { "ref": "UIRoot/UICanvas" } names an object of the same
/// file by a "/" path whose first segment is one of the file's top objects (for a template: the
/// template's own name); an optional "component": "<full name>" picks that component of it; without
/// it a component field takes the object's first component of the field's class. null is null.
///
/// Any other key is an error. Errors throw `FormatException` with the file and the place:
/// "Scenes/A.scene.json: objects[2].components[0]: unknown class 'Tests.Nope'". Everything is built
/// outside the scene first, so a bad file leaves nothing behind.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Scene/GameObject.h"

namespace Corvel {

class SceneFile
{
public:
    /// Reads and builds a scene file's root objects (outside the scene, no hook run). Throws
    /// `IOException` when the file cannot be read and `FormatException` for bad content.
    [[nodiscard]] static std::vector<std::unique_ptr<GameObject>> LoadObjects(const std::string& path);
    /// Builds a scene document's root objects (already read, e.g. from a bundle); `file` names it in
    /// errors.
    [[nodiscard]] static std::vector<std::unique_ptr<GameObject>> BuildObjects(const nlohmann::json& root,
                                                                               const std::string& file);
    /// Reads and builds a template file's object (outside the scene).
    [[nodiscard]] static std::unique_ptr<GameObject> LoadTemplate(const std::string& path);
    /// Builds one object from its JSON; `file` and `place` name it in error messages.
    [[nodiscard]] static std::unique_ptr<GameObject> BuildObject(const nlohmann::json& object, const std::string& file,
                                                                 const std::string& place);
    /// Reads a whole JSON file; errors as above.
    [[nodiscard]] static nlohmann::json ReadJson(const std::string& path);
};

} // namespace Corvel
