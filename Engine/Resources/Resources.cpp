/*
 * Finds content files by name under a root directory and turns them into text, JSON, objects or
 * templates. `PathOf` checks the name and gives an empty path for a refused one, which the loaders
 * report as not found. `LoadObject` and `LoadTemplate` keep what they load in the shared `State`
 * and return the same instance on later calls, while `LoadText` and `LoadData` read the disk each
 * time. Changing the root empties both caches.
 */
#include "Engine/Resources/Resources.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Engine/Core/Exception.h"
#include "Engine/Scene/SceneFile.h"

namespace Corvel {
namespace {

struct State
{
    std::string Root = std::string(CORVEL_CONTENT_DIR) + "/Resources";
    // The map is the sole owner of the templates. `std::less<>` allows lookup by `string_view`
    // without building a string.
    std::map<std::string, std::unique_ptr<GameObject>, std::less<>> Templates;
    std::map<std::string, std::shared_ptr<Object>, std::less<>> Objects;
};

// Constructed on first use, so it is ready even when called during static initialisation.
State& S()
{
    static State s;
    return s;
}

// Accepts relative names with `/` between non-empty segments: "UI/Panel" passes, while "/a",
// "a//b", "a/" and "../a" are refused.
bool AcceptableName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // `<=` allows one more round after a trailing slash, where the empty last segment is refused.
    while (start <= name.size()) {
        const auto slash = name.find('/', start);
        const std::string_view segment = name.substr(start, slash == std::string_view::npos ? std::string_view::npos
                                                                                            : slash - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return true;
}

bool IsFile(const std::string& path)
{
    // With the error code, a failed query answers false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw IOException(path + ": cannot open the file");
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

} // namespace

void Resources::SetRoot(std::string root)
{
    S().Root = std::move(root);
    // Names cached under the old root would otherwise hide the files of the new one.
    UnloadAll();
}

const std::string& Resources::GetRoot() { return S().Root; }

std::string Resources::PathOf(std::string_view name, std::string_view suffix)
{
    if (!AcceptableName(name))
        return {};
    return S().Root + "/" + std::string(name) + std::string(suffix);
}

std::optional<std::string> Resources::LoadText(std::string_view name)
{
    // The first existing file wins, so "a.bytes" is taken before "a.txt". The empty suffix comes
    // last and serves names that carry their own extension.
    for (std::string_view suffix : {".bytes", ".txt", ""}) {
        const std::string path = PathOf(name, suffix);
        if (!path.empty() && IsFile(path))
            return ReadAll(path);
    }
    return std::nullopt;
}

std::optional<nlohmann::json> Resources::LoadData(std::string_view name)
{
    const std::string path = PathOf(name, ".asset.json");
    if (path.empty() || !IsFile(path))
        return std::nullopt;
    return SceneFile::ReadJson(path);
}

std::shared_ptr<Object> Resources::LoadObject(std::string_view name)
{
    State& s = S();
    if (auto it = s.Objects.find(name); it != s.Objects.end())
        return it->second;
    // A miss is not remembered, so a file added later is found by the next call.
    auto data = LoadData(name);
    if (!data)
        return nullptr;
    // If creation throws, nothing is cached and the next call tries again.
    auto object = CreateObject(*data, PathOf(name, ".asset.json"));
    s.Objects.emplace(std::string(name), object);
    return object;
}

std::shared_ptr<Object> Resources::CreateObject(const nlohmann::json& data, const std::string& path)
{
    // Always throws, so the code after each check can rely on it having passed, such as the use of
    // `type` below.
    auto fail = [&](const std::string& place, const std::string& what) {
        throw FormatException(path + ": " + (place.empty() ? "" : place + ": ") + what);
    };
    // The order matters: `[]` on a const JSON object requires the key to exist.
    if (!data.is_object() || !data.contains("class") || !data["class"].is_string())
        fail("class", "expected the full name of a registered class");
    const std::string className = data["class"].get<std::string>();
    const Type* type = Type::Find(className);
    if (!type || !type->CanCreateInstance())
        fail("", "unknown class '" + className + "'");
    std::shared_ptr<Object> object(type->CreateInstance().release());
    // Without "fields" the object keeps the values it was created with.
    if (auto fields = data.find("fields"); fields != data.end()) {
        if (!fields->is_object())
            fail("fields", "expected an object");
        for (auto it = fields->begin(); it != fields->end(); ++it) {
            const FieldCodec* codec = type->FindField(it.key());
            if (!codec || !codec->Read)
                fail("fields." + it.key(), "class '" + className + "' has no field '" + it.key() + "'");
            try {
                codec->Read(*object, it.value());
            } catch (const std::exception& e) {
                // Rethrows with the file and field, which the codec's own message may lack.
                fail("fields." + it.key(), "bad value for field '" + it.key() + "' of '" + className + "': " + e.what());
            }
        }
    }
    return object;
}

Ref<GameObject> Resources::LoadTemplate(std::string_view name)
{
    State& s = S();
    if (auto it = s.Templates.find(name); it != s.Templates.end())
        return it->second.get();
    const std::string path = PathOf(name, ".template.json");
    if (path.empty() || !IsFile(path))
        return nullptr;
    auto object = SceneFile::LoadTemplate(path);
    // Taken before the move, which leaves `object` empty.
    GameObject* raw = object.get();
    s.Templates.emplace(std::string(name), std::move(object));
    return raw;
}

// Templates are destroyed here, so what `LoadTemplate` returned must no longer be used; objects
// live on while a caller still shares them.
void Resources::UnloadAll()
{
    State& s = S();
    s.Templates.clear();
    s.Objects.clear();
}

void Resources::Internal::Reset()
{
    State& s = S();
    s.Templates.clear();
    s.Objects.clear();
    s.Root = std::string(CORVEL_CONTENT_DIR) + "/Resources";
}

} // namespace Corvel
