/*
 * Turns an asset's bytes into a shared object chosen by its type name, and empties that object
 * when it is marked destroyed. `MakeAssetObject` asks the registered factories first, then tries
 * the built-in kinds, and keeps the raw bytes when nothing else fits. `MarkDestroyed` calls the
 * subclass's `DropContent` while the object itself lives on for whoever still holds it. The
 * factory map is shared by the whole process and has no lock, so registering must not overlap with
 * making on another thread.
 */
#include "Engine/Packages/PackageAssets.h"

#include <map>

#include "Engine/Core/Exception.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Scene/SceneFile.h"

namespace Corvel {

CORVEL_TYPE(AssetObject, "Corvel.AssetObject", Object)
CORVEL_TYPE(TextAsset, "Corvel.TextAsset", AssetObject)
CORVEL_TYPE(DataAsset, "Corvel.DataAsset", AssetObject)
CORVEL_TYPE(GameObjectAsset, "Corvel.GameObjectAsset", AssetObject)
CORVEL_TYPE(SceneAsset, "Corvel.SceneAsset", AssetObject)

void AssetObject::MarkDestroyed()
{
    // A repeated call does nothing, so the content is dropped once.
    if (m_Destroyed)
        return;
    m_Destroyed = true;
    DropContent();
}

TextAsset::TextAsset(std::string name, std::string assetType, std::vector<std::uint8_t> bytes)
    : AssetObject(std::move(name), std::move(assetType)), m_Bytes(std::move(bytes))
{
    // The parameters were moved from in the initialiser list, so name and size must come from the
    // members.
    m_Loaded.SetName(GetName());
    m_Loaded.SetSize(static_cast<std::int64_t>(m_Bytes.size()));
}

DataAsset::DataAsset(std::string name, std::string assetType, nlohmann::json data)
    : AssetObject(std::move(name), std::move(assetType)), m_Data(std::move(data))
{
    m_Loaded.SetName(GetName());
    // The document as text stands in for its size in memory.
    m_Loaded.SetSize(static_cast<std::int64_t>(m_Data.dump().size()));
}

std::string DataAsset::GetClassName() const
{
    if (m_Data.is_object())
        if (auto it = m_Data.find("class"); it != m_Data.end() && it->is_string())
            return it->get<std::string>();
    return {};
}

std::shared_ptr<Object> DataAsset::GetObject() const
{
    // The destroyed check keeps a late call from building an object out of the emptied document.
    // If creation throws, nothing is stored and the next call tries again.
    if (!m_Object && !IsDestroyed())
        m_Object = Resources::CreateObject(m_Data, GetName());
    return m_Object;
}

GameObjectAsset::GameObjectAsset(std::string name, std::unique_ptr<GameObject> prototype)
    : AssetObject(std::move(name), "GameObject"), m_Template(std::move(prototype))
{
}

GameObjectAsset::~GameObjectAsset() = default;

void GameObjectAsset::DropContent() { m_Template.reset(); }

GameObject* GameObjectAsset::Instantiate(Transform* parent) const
{
    if (!m_Template)
        throw InvalidOperationException("The template '" + GetName() + "' was unloaded with its bundle.");
    // The qualifier is needed: inside this class a plain `Instantiate` finds the member and hides
    // the free function.
    return Corvel::Instantiate(m_Template.get(), parent);
}

SceneAsset::SceneAsset(std::string name, std::string assetPath, nlohmann::json scene)
    : AssetObject(std::move(name), "Scene"), m_AssetPath(std::move(assetPath)), m_Scene(std::move(scene))
{
}

namespace {

nlohmann::json ParseJson(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    try {
        return nlohmann::json::parse(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::exception& e) {
        throw FormatException(path + ": " + e.what());
    }
}

std::map<std::string, AssetFactory>& Factories()
{
    // Built on first use, so a factory can be registered even from another file's static
    // initialiser.
    static std::map<std::string, AssetFactory> factories;
    return factories;
}

} // namespace

void RegisterAssetFactory(const std::string& assetType, AssetFactory factory)
{
    if (factory)
        Factories()[assetType] = std::move(factory);
    else
        Factories().erase(assetType);
}

std::shared_ptr<AssetObject> MakeAssetObject(const std::string& name, const std::string& assetType,
                                             const std::string& path, std::vector<std::uint8_t> bytes)
{
    if (auto it = Factories().find(assetType); it != Factories().end()) {
        // Factories come before the built-in names, so one registered for "Scene" replaces
        // `SceneAsset` here.
        auto object = it->second(name, path, std::move(bytes));
        if (!object)
            throw FormatException(path + ": the factory of '" + assetType + "' made no object");
        return object;
    }
    if (assetType == "GameObject")
        return std::make_shared<GameObjectAsset>(name, SceneFile::BuildObject(ParseJson(path, bytes), path, ""));
    if (assetType == "Scene")
        return std::make_shared<SceneAsset>(name, path, ParseJson(path, bytes));
    if (assetType == "DataAsset" || Type::Find(assetType) != nullptr)
        return std::make_shared<DataAsset>(name, assetType, ParseJson(path, bytes));
    // The bytes are not parsed on this path, so an unknown type cannot fail as bad JSON.
    return std::make_shared<TextAsset>(name, assetType, std::move(bytes));
}

} // namespace Corvel
