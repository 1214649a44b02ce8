/*
 * Sets up a run of a scene against a resource server: Prepare edits the scene's JSON in memory,
 * saves it to a new temporary folder and enters the server's addresses in the global settings. The
 * address and scene checks come first, so when one fails there is neither a folder nor a changed
 * setting. The destructor deletes the folder, so the object must live as long as the returned path
 * is in use.
 */
#include "Apps/Player/HostPlay.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "Engine/Packages/AssetPackage.h"
#include "Engine/Storage/File.h"
#include "GameSettings/SettingsUtils.h"

namespace Player {

HostPlay::~HostPlay()
{
    if (!m_Folder.empty()) {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }
}

std::string HostPlay::Prepare(const std::string& baseUrl, const std::string& scenePath, std::string& error)
{
    std::string base = baseUrl;
    while (base.ends_with('/'))
        base.pop_back();
    if (!base.starts_with("http://") && !base.starts_with("https://")) {
        error = "--host needs an http:// or https:// address, not '" + baseUrl + "'";
        return {};
    }

    nlohmann::json scene;
    try {
        scene = nlohmann::json::parse(Corvel::File::ReadAllText(scenePath));
    } catch (const std::exception& e) {
        error = "cannot read the start scene " + scenePath + ": " + e.what();
        return {};
    }
    int modules = 0;
    // Depth first over the objects and their children.
    std::vector<nlohmann::json*> pending;
    if (scene.contains("objects") && scene["objects"].is_array())
        for (nlohmann::json& object : scene["objects"])
            pending.push_back(&object);
    // The pointers stay valid because the loop adds keys inside components only and never resizes
    // the arrays they point into.
    while (!pending.empty()) {
        nlohmann::json& object = *pending.back();
        pending.pop_back();
        if (!object.is_object())
            continue;
        if (object.contains("components") && object["components"].is_array())
            for (nlohmann::json& component : object["components"])
                if (component.is_object() && component.value("class", "") == "QEL.ResourceModule") {
                    // operator[] creates a missing "fields" or "playMode", so modules without them
                    // are switched too.
                    component["fields"]["playMode"] = static_cast<int>(Corvel::PackagePlayMode::HostPlayMode);
                    ++modules;
                }
        if (object.contains("children") && object["children"].is_array())
            for (nlohmann::json& child : object["children"])
                pending.push_back(&child);
    }
    if (modules == 0) {
        error = "the start scene " + scenePath + " has no resource module to play in host mode";
        return {};
    }

    std::string folder = (std::filesystem::temp_directory_path() / "qel-player-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so afterwards folder holds the real name.
    if (::mkdtemp(folder.data()) == nullptr) {
        error = "cannot create a temporary folder";
        return {};
    }
    // Stored before the copy is written, so the folder is removed even if writing throws.
    m_Folder = folder;
    // Same file name, so the scene keeps its name.
    const std::string copy = folder + "/" + std::filesystem::path(scenePath).filename().string();
    Corvel::File::WriteAllText(copy, scene.dump(2));

    QEL::GlobalSettings& settings = QEL::SettingsUtils::GlobalSettings();
    settings.SetAndroidUpdateDataUrl(base + "/UpdateData.json");
    settings.SetHostServerURL(base + "/CDN/Android");
    settings.SetFallbackHostServerURL(base + "/CDN/Android");
    // The server's update data decides whether to download (a headless run has nobody to ask).
    settings.SetEnableUpdateData(true);
    return copy;
}

} // namespace Player
