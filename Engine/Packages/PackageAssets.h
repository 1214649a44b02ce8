#pragma once
/// The objects a package's loads hand out. They are shared: a handle's asset stays a valid object after
/// the handle is released, and reads as destroyed (`IsDestroyed`, its content emptied) once the package
/// unloads its bundle, so nothing that kept it ever dangles.
///
/// A bundle asset becomes, by the manifest's type:
///     "TextAsset" (and any type not below)  -> `TextAsset`: the bytes
///     "DataAsset" or a registered class name -> `DataAsset`: the JSON document
///     "GameObject"                          -> `GameObjectAsset`: a scene-object template
///     "Scene"                               -> `SceneAsset`: the scene file's JSON (loaded by scene loads)
///     a type given to `RegisterAssetFactory` -> what its factory makes

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Core/LoadedObjects.h"
#include "Engine/Core/Type.h"
#include "Engine/Scene/GameObject.h"

namespace Corvel {

class AssetObject : public Object
{
public:
    /// The asset's address (a sub-asset's name for sub-assets).
    [[nodiscard]] const std::string& GetName() const noexcept { return m_Name; }
    /// The manifest's type name.
    [[nodiscard]] const std::string& GetAssetType() const noexcept { return m_AssetType; }
    /// True once the bundle it came from was unloaded.
    [[nodiscard]] bool IsDestroyed() const noexcept { return m_Destroyed; }

    /// Marks the object destroyed and drops its content (package use).
    void MarkDestroyed();

protected:
    AssetObject(std::string name, std::string assetType) : m_Name(std::move(name)), m_AssetType(std::move(assetType)) {}
    virtual void DropContent() {}

private:
    std::string m_Name;
    std::string m_AssetType;
    bool m_Destroyed = false;
};

/// Raw bytes (the file's content), also read as text.
class TextAsset final : public AssetObject
{
public:
    TextAsset(std::string name, std::string assetType, std::vector<std::uint8_t> bytes);
    [[nodiscard]] const std::vector<std::uint8_t>& GetBytes() const noexcept { return m_Bytes; }
    [[nodiscard]] std::string GetText() const { return std::string(m_Bytes.begin(), m_Bytes.end()); }

private:
    void DropContent() override
    {
        std::vector<std::uint8_t>().swap(m_Bytes);
        m_Loaded.SetSize(0);
    }
    std::vector<std::uint8_t> m_Bytes;
    LoadedObjectHandle m_Loaded{ObjectKind::TextAsset, "TextAsset"};
};

/// A JSON data asset. One of the form { "class": "<full name>", "fields": {...} } can also be made an
/// object of that registered class.
class DataAsset final : public AssetObject
{
public:
    DataAsset(std::string name, std::string assetType, nlohmann::json data);
    [[nodiscard]] const nlohmann::json& GetData() const noexcept { return m_Data; }
    /// The document's "class" ("" when it has none).
    [[nodiscard]] std::string GetClassName() const;
    /// The document as an object of the registered class it names, made on first use and shared (null
    /// once destroyed). Throws `FormatException` for a document that names no registered class.
    [[nodiscard]] std::shared_ptr<Object> GetObject() const;
    template <class T>
    [[nodiscard]] std::shared_ptr<T> GetObject() const
    {
        return std::dynamic_pointer_cast<T>(GetObject());
    }

private:
    void DropContent() override
    {
        m_Data = nullptr;
        m_Object.reset();
        m_Loaded.SetSize(0);
    }
    nlohmann::json m_Data;
    mutable std::shared_ptr<Object> m_Object;
    LoadedObjectHandle m_Loaded{ObjectKind::ScriptableObject, "DataAsset"};
};

/// A scene-object template (outside the scene: no hook runs on it).
class GameObjectAsset final : public AssetObject
{
public:
    GameObjectAsset(std::string name, std::unique_ptr<GameObject> prototype);
    ~GameObjectAsset() override;
    /// The template; null once destroyed.
    [[nodiscard]] Ref<GameObject> GetTemplate() const noexcept { return m_Template.get(); }
    /// A copy of the template in the scene under `parent` (null: a root). Throws
    /// `InvalidOperationException` once the asset is destroyed.
    GameObject* Instantiate(Transform* parent = nullptr) const;

private:
    void DropContent() override;
    std::unique_ptr<GameObject> m_Template;
};

/// A scene file's JSON, kept for the scene loads.
class SceneAsset final : public AssetObject
{
public:
    SceneAsset(std::string name, std::string assetPath, nlohmann::json scene);
    [[nodiscard]] const nlohmann::json& GetData() const noexcept { return m_Scene; }
    [[nodiscard]] const std::string& GetAssetPath() const noexcept { return m_AssetPath; }

private:
    void DropContent() override { m_Scene = nullptr; }
    std::string m_AssetPath;
    nlohmann::json m_Scene;
};

/// Makes the asset object of a type from the asset's name, path (for errors) and bytes.
using AssetFactory = std::function<std::shared_ptr<AssetObject>(const std::string& name, const std::string& path,
                                                                std::vector<std::uint8_t> bytes)>;
/// Makes assets of `assetType` (the manifest's type name) with `factory` from now on, in place of the
/// built-in kinds (null: back to those). For engine layers with asset types of their own (audio clips).
void RegisterAssetFactory(const std::string& assetType, AssetFactory factory);

/// Makes the object of an asset from its bytes (`path` names it in errors). Throws `FormatException`
/// for bad JSON or a bad template.
[[nodiscard]] std::shared_ptr<AssetObject> MakeAssetObject(const std::string& name, const std::string& assetType,
                                                           const std::string& path, std::vector<std::uint8_t> bytes);

} // namespace Corvel
