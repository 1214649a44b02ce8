/*
 * Turns JSON scene and template files into trees of GameObjects, rejecting unexpected keys and
 * wrongly typed values with an error that names the file and the place in it. Loading takes two
 * passes: BuildTree recursively creates objects and components and queues each component's field
 * values, then ApplyFields writes the queued values once the whole tree exists. The queue points
 * into both the JSON document and the new objects, so both must stay alive until the second pass
 * ends. Results are handed to the caller as unique_ptrs, and an exception on the way destroys what
 * was built so far.
 */
#include "Engine/Scene/SceneFile.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "Engine/Core/Exception.h"
#include "Engine/Scene/World.h"

namespace Corvel {
namespace {

// The place is left out when empty, as for errors about the document as a whole. Otherwise a
// message reads like "a.json: objects[0].name: expected a string". ReadJson relies on the noreturn
// mark, since its catch block ends here without returning a value.
[[noreturn]] void Fail(const std::string& file, const std::string& place, const std::string& what)
{
    throw FormatException(place.empty() ? file + ": " + what : file + ": " + place + ": " + what);
}

// An empty place means the top of the document, so Join("", "name") gives "name" without a leading
// dot, while Join("objects[0]", "name") gives "objects[0].name".
std::string Join(const std::string& place, const std::string& key)
{
    return place.empty() ? key : place + "." + key;
}

const char* KindName(const nlohmann::json& j) { return j.type_name(); }

// A number that converts to float without overflow (out-of-range conversions are undefined).
bool IsFloat(const nlohmann::json& j)
{
    if (!j.is_number())
        return false;
    // The check is done in double, where a value such as 1e39 still fits and can be compared with
    // the float limit before anything is narrowed.
    const double d = j.get<double>();
    return std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max());
}

Vector3 ReadVector3(const nlohmann::json& j, const std::string& file, const std::string& place)
{
    // The array and size tests come first, so the short-circuit keeps j[0] to j[2] from being
    // evaluated on another type or a shorter array.
    if (!j.is_array() || j.size() != 3 || !IsFloat(j[0]) || !IsFloat(j[1]) || !IsFloat(j[2]))
        Fail(file, place, "expected an array of 3 numbers");
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// The four numbers are passed on in file order and are not normalized here.
Quaternion ReadQuaternion(const nlohmann::json& j, const std::string& file, const std::string& place)
{
    if (!j.is_array() || j.size() != 4)
        Fail(file, place, "expected an array of 4 numbers");
    for (const auto& v : j)
        if (!IsFloat(v))
            Fail(file, place, "expected an array of 4 numbers");
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
}

// One component's field values, waiting for ApplyFields. The pointers own nothing: Target belongs
// to the object tree and Fields points into the parsed JSON, so neither may be destroyed or
// modified in a way that moves them while the record is in use.
struct PendingFields
{
    Component* Target;
    const Type* Class;
    const nlohmann::json* Fields;
    std::string Place;
};

// Creates one component from its JSON entry and attaches it to the object. Class and enabled state
// take effect now, whereas "fields" is only checked to be an object and queued in pending.
void BuildComponent(GameObject* object, const nlohmann::json& entry, const std::string& file,
                    const std::string& place, std::vector<PendingFields>& pending)
{
    if (!entry.is_object())
        Fail(file, place, std::string("expected an object, found ") + KindName(entry));
    for (auto it = entry.begin(); it != entry.end(); ++it)
        if (it.key() != "class" && it.key() != "enabled" && it.key() != "fields")
            Fail(file, place, "unknown key '" + it.key() + "'");
    auto cls = entry.find("class");
    if (cls == entry.end() || !cls->is_string())
        Fail(file, Join(place, "class"), "expected the full name of a component class");
    const std::string className = cls->get<std::string>();
    const Type* type = Type::Find(className);
    if (!type)
        Fail(file, place, "unknown class '" + className + "'");
    if (!type->CanCreateInstance())
        Fail(file, place, "class '" + className + "' cannot be created");
    std::unique_ptr<Object> instance = type->CreateInstance();
    auto* component = dynamic_cast<Component*>(instance.get());
    // A Transform is refused too, because the object already has one, which BuildTree fills from
    // "position", "rotation" and "scale". On failure, instance still owns the new object and
    // deletes it.
    if (!component || dynamic_cast<Transform*>(component))
        Fail(file, place, "class '" + className + "' is not a component");
    // Ownership moves from the Object pointer to a Component pointer. The release must come after
    // the checks above, or a failed check would leak the instance.
    instance.release();
    Component* added = internal::SceneBuilder::AddComponentUnattached(object, std::unique_ptr<Component>(component));
    if (auto enabled = entry.find("enabled"); enabled != entry.end()) {
        if (!enabled->is_boolean())
            Fail(file, Join(place, "enabled"), "expected true or false");
        internal::SceneBuilder::SetEnabled(added, enabled->get<bool>());
    }
    auto fields = entry.find("fields");
    // Without "fields" nothing is queued, so the component keeps the values it was created with.
    if (fields == entry.end())
        return;
    if (!fields->is_object())
        Fail(file, Join(place, "fields"), "expected an object");
    pending.push_back({added, type, &*fields, place});
}

// Field values go in after the whole file is built, so that references may point anywhere in it.
void ApplyFields(const std::vector<PendingFields>& pending, const std::vector<GameObject*>& roots,
                 const std::string& file)
{
    // The roots are registered before the first Read, so that references can be looked up among
    // them whichever component is filled first.
    internal::ReferenceContext context;
    context.FileRoots = roots;
    for (const PendingFields& p : pending) {
        const std::string& className = p.Class->FullName();
        for (auto it = p.Fields->begin(); it != p.Fields->end(); ++it) {
            const std::string fieldPlace = Join(p.Place, "fields." + it.key());
            const FieldCodec* codec = p.Class->FindField(it.key());
            // A codec without a Read function is reported just like a field that does not exist.
            if (!codec || !codec->Read)
                Fail(file, fieldPlace, "class '" + className + "' has no field '" + it.key() + "'");
            try {
                // Whatever standard exception a codec throws is rethrown as a FormatException that
                // adds the file and a place such as "objects[0].components[1].fields.speed".
                codec->Read(*p.Target, it.value());
            } catch (const std::exception& e) {
                Fail(file, fieldPlace, "bad value for field '" + it.key() + "' of '" + className + "': " + e.what());
            }
        }
    }
}

// Builds one object and, by recursion, its children. An object's own components are queued before
// those of its children, so ApplyFields works from parent to child. If anything throws, the
// partial tree is destroyed and pending may hold dangling pointers, so it must not be applied
// afterwards.
std::unique_ptr<GameObject> BuildTree(const nlohmann::json& j, const std::string& file, const std::string& place,
                                      std::vector<PendingFields>& pending)
{
    if (!j.is_object())
        Fail(file, place, std::string("expected an object, found ") + KindName(j));
    static const char* const keys[] = {"name", "active", "layer", "position", "rotation", "scale", "components",
                                       "children"};
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : keys)
            known = known || it.key() == k;
        if (!known)
            Fail(file, place, "unknown key '" + it.key() + "'");
    }
    auto name = j.find("name");
    if (name == j.end() || !name->is_string())
        Fail(file, Join(place, "name"), "expected a string");
    auto object = internal::SceneBuilder::NewObject(name->get<std::string>());
    if (auto v = j.find("active"); v != j.end()) {
        if (!v->is_boolean())
            Fail(file, Join(place, "active"), "expected true or false");
        internal::SceneBuilder::SetActiveSelf(object.get(), v->get<bool>());
    }
    if (auto v = j.find("layer"); v != j.end()) {
        // Both bounds are tested on 64 bits before the value is narrowed to int, so 4294967296 is
        // rejected instead of turning into layer 0.
        if (!v->is_number_integer() || v->get<std::int64_t>() < 0 || v->get<std::int64_t>() > 31)
            Fail(file, Join(place, "layer"), "expected an integer from 0 to 31");
        object->SetLayer(v->get<int>());
    }
    Transform* t = object->transform();
    if (auto v = j.find("position"); v != j.end())
        t->SetLocalPosition(ReadVector3(*v, file, Join(place, "position")));
    if (auto v = j.find("rotation"); v != j.end())
        t->SetLocalRotation(ReadQuaternion(*v, file, Join(place, "rotation")));
    if (auto v = j.find("scale"); v != j.end())
        t->SetLocalScale(ReadVector3(*v, file, Join(place, "scale")));
    if (auto v = j.find("components"); v != j.end()) {
        if (!v->is_array())
            Fail(file, Join(place, "components"), "expected an array");
        for (std::size_t i = 0; i < v->size(); ++i)
            BuildComponent(object.get(), (*v)[i], file, Join(place, "components[" + std::to_string(i) + "]"),
                           pending);
    }
    if (auto v = j.find("children"); v != j.end()) {
        if (!v->is_array())
            Fail(file, Join(place, "children"), "expected an array");
        for (std::size_t i = 0; i < v->size(); ++i)
            internal::SceneBuilder::AddChild(
                object.get(), BuildTree((*v)[i], file, Join(place, "children[" + std::to_string(i) + "]"), pending));
    }
    return object;
}

} // namespace

// The object built here is the only root for references, so they are resolved within its own tree.
// The caller keeps j alive only for the duration of the call, as the queue is gone on return.
std::unique_ptr<GameObject> SceneFile::BuildObject(const nlohmann::json& j, const std::string& file,
                                                   const std::string& place)
{
    std::vector<PendingFields> pending;
    auto object = BuildTree(j, file, place, pending);
    ApplyFields(pending, {object.get()}, file);
    return object;
}

nlohmann::json SceneFile::ReadJson(const std::string& path)
{
    // Binary mode hands the bytes to the parser without newline translation. An empty file opens
    // normally and then fails in the parser as invalid JSON.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw IOException(path + ": cannot open the file");
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        throw IOException(path + ": cannot read the file");
    try {
        return nlohmann::json::parse(buffer.str());
    } catch (const nlohmann::json::parse_error& e) {
        Fail(path, "", std::string("invalid JSON: ") + e.what());
    }
}

std::vector<std::unique_ptr<GameObject>> SceneFile::LoadObjects(const std::string& path)
{
    return BuildObjects(ReadJson(path), path);
}

std::vector<std::unique_ptr<GameObject>> SceneFile::BuildObjects(const nlohmann::json& root, const std::string& path)
{
    if (!root.is_object())
        Fail(path, "", "expected an object with \"objects\"");
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "objects")
            Fail(path, "", "unknown key '" + it.key() + "'");
    auto objects = root.find("objects");
    if (objects == root.end() || !objects->is_array())
        Fail(path, "objects", "expected an array");
    std::vector<std::unique_ptr<GameObject>> out;
    std::vector<PendingFields> pending;
    std::vector<GameObject*> roots;
    for (std::size_t i = 0; i < objects->size(); ++i) {
        // Growing out moves the unique_ptrs but not the objects they own, so the raw pointers in
        // roots and pending stay valid.
        out.push_back(BuildTree((*objects)[i], path, "objects[" + std::to_string(i) + "]", pending));
        roots.push_back(out.back().get());
    }
    // This runs after the loop so that a field in objects[0] can refer to something in a later
    // root.
    ApplyFields(pending, roots, path);
    return out;
}

std::unique_ptr<GameObject> SceneFile::LoadTemplate(const std::string& path)
{
    // The temporary JSON lives until the end of this full expression, which covers both passes.
    // The empty place makes error paths start at the template's own keys, such as "components[0]".
    return BuildObject(ReadJson(path), path, "");
}

} // namespace Corvel
