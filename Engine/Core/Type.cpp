/*
 * Keeps one node per C++ class, keyed by its type_info, plus a name index and an ordered list of
 * the registered ones. A node can exist before its class registers: Get makes it on demand, for
 * instance when a derived class lists its bases, and Register later fills in that same node. Nodes
 * are not erased, so Unregister only strips them and pointers held elsewhere stay valid. A shared
 * mutex guards the tables, while the walks over bases and fields read the nodes without it and so
 * must not overlap a change to those classes.
 */
#include "Engine/Core/Type.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <typeindex>
#include <unordered_map>

#include "Engine/Core/Exception.h"

namespace Corvel {

// Gives the file-local helpers access to Type's private constructor, which std::make_unique could
// not call. Mut may cast const away because nodes are created as non-const objects.
struct TypeRegistryAccess
{
    static std::unique_ptr<Type> MakeNode() { return std::unique_ptr<Type>(new Type()); }
    static Type& Mut(const Type* t) { return const_cast<Type&>(*t); }
};

namespace {

// Turns a name such as "Corvel::Object" into "Corvel.Object", including separators inside template
// arguments. If demangling fails, the raw type_info name is used instead.
std::string DemangledDottedName(const std::type_info& info)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : info.name();
    // The demangler allocates its result with malloc, so it is released with free, once the text
    // has been copied. Null is fine here.
    std::free(demangled);
    std::string dotted;
    dotted.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            dotted += '.';
            ++i;
        } else {
            dotted += name[i];
        }
    }
    return dotted;
}

// For "A.List<B.C>" the dot inside the brackets is at depth 1 and is passed over, giving namespace
// "A" and name "List<B.C>". A name without an outer dot gets an empty namespace.
void SplitName(const std::string& fullName, std::string& ns, std::string& shortName)
{
    // The namespace ends at the last dot outside any generic argument list.
    int depth = 0;
    size_t cut = std::string::npos;
    for (size_t i = 0; i < fullName.size(); ++i) {
        char c = fullName[i];
        if (c == '<' || c == '[')
            ++depth;
        else if (c == '>' || c == ']')
            --depth;
        else if (c == '.' && depth == 0)
            cut = i;
    }
    if (cut == std::string::npos) {
        ns.clear();
        shortName = fullName;
    } else {
        ns = fullName.substr(0, cut);
        shortName = fullName.substr(cut + 1);
    }
}

// The is_transparent tag, together with std::equal_to<>, lets ByName be searched with a
// string_view without building a std::string.
struct NameHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};

struct Registry
{
    std::shared_mutex Mutex;
    std::unordered_map<std::type_index, std::unique_ptr<Type>> ByCppType;
    // Holds registered names only; the names Get derives for unregistered classes are not entered,
    // so Find does not see them.
    std::unordered_map<std::string, const Type*, NameHash, std::equal_to<>> ByName;
    std::vector<const Type*> Order;
    std::vector<std::string> Errors;
};

// Never destroyed: code modules and static destructors may still unregister at exit.
Registry& TheRegistry()
{
    alignas(Registry) static unsigned char storage[sizeof(Registry)];
    static Registry* registry = new (storage) Registry();
    return *registry;
}

// The caller must hold the mutex exclusively, as this may insert. A new node is blank, with a null
// m_CppType, and the caller has to fill it before letting go of the lock.
Type* NodeLocked(Registry& r, const std::type_info& info)
{
    auto it = r.ByCppType.find(std::type_index(info));
    if (it != r.ByCppType.end())
        return it->second.get();
    auto node = TypeRegistryAccess::MakeNode();
    Type* raw = node.get();
    r.ByCppType.emplace(std::type_index(info), std::move(node));
    return raw;
}

} // namespace

const Type* Type::Find(std::string_view fullName)
{
    Registry& r = TheRegistry();
    std::shared_lock lock(r.Mutex);
    auto it = r.ByName.find(fullName);
    return it == r.ByName.end() ? nullptr : it->second;
}

const Type* Type::Get(const std::type_info& info)
{
    Registry& r = TheRegistry();
    {
        // Known classes need only the shared lock. It cannot be upgraded, so it is released before
        // the exclusive one is taken.
        std::shared_lock lock(r.Mutex);
        auto it = r.ByCppType.find(std::type_index(info));
        if (it != r.ByCppType.end())
            return it->second.get();
    }
    std::unique_lock lock(r.Mutex);
    Type* node = NodeLocked(r, info);
    // Another thread may have created or registered the node between the two locks; a set
    // m_CppType means its names must be left alone.
    if (node->m_CppType == nullptr) {
        node->m_CppType = &info;
        node->m_FullName = DemangledDottedName(info);
        SplitName(node->m_FullName, node->m_Namespace, node->m_Name);
    }
    return node;
}

const Type* Type::Of(const Object& object)
{
    return Get(typeid(object));
}

std::vector<const Type*> Type::All()
{
    Registry& r = TheRegistry();
    std::shared_lock lock(r.Mutex);
    return r.Order;
}

const Type* Type::Register(Registration registration)
{
    Registry& r = TheRegistry();
    std::unique_lock lock(r.Mutex);
    Type* node = NodeLocked(r, *registration.CppType);
    auto named = r.ByName.find(registration.FullName);
    // Registering the same class again passes this check and refreshes its node; only a name held
    // by a different node is refused.
    if (named != r.ByName.end() && named->second != node) {
        r.Errors.push_back("Type name '" + registration.FullName + "' is already registered by another class.");
        // A refused class that is new still gets its C++ type and derived name, because the
        // accessors depend on them.
        if (node->m_CppType == nullptr) {
            node->m_CppType = registration.CppType;
            node->m_FullName = DemangledDottedName(*registration.CppType);
            SplitName(node->m_FullName, node->m_Namespace, node->m_Name);
        }
        return node;
    }
    node->m_CppType = registration.CppType;
    node->m_FullName = std::move(registration.FullName);
    SplitName(node->m_FullName, node->m_Namespace, node->m_Name);
    node->m_Kind = registration.Kind;
    node->m_Abstract = registration.Abstract;
    node->m_Bases = std::move(registration.Bases);
    node->m_Factory = std::move(registration.Factory);
    node->m_Fields = std::move(registration.Fields);
    // A repeated registration keeps its place in Order instead of being listed twice.
    if (!node->m_Registered) {
        node->m_Registered = true;
        r.Order.push_back(node);
    }
    r.ByName[node->m_FullName] = node;
    return node;
}

void Type::Unregister(const Type* type)
{
    if (!type)
        return;
    Registry& r = TheRegistry();
    std::unique_lock lock(r.Mutex);
    Type& node = TypeRegistryAccess::Mut(type);
    // Also covers a refused class, whose registrar still calls this on destruction.
    if (!node.m_Registered)
        return;
    auto it = r.ByName.find(node.m_FullName);
    // The name is dropped only if it leads to this node, so another class's entry survives.
    if (it != r.ByName.end() && it->second == type)
        r.ByName.erase(it);
    r.Order.erase(std::remove(r.Order.begin(), r.Order.end(), type), r.Order.end());
    node.m_Registered = false;
    // Code of an unloading module must not be reachable any more. Method records stay (callers may
    // hold them) but are no longer found.
    node.m_Factory = nullptr;
    node.m_Fields.clear();
    for (StaticMethodInfo& method : node.m_StaticMethods)
        method.Invoke = nullptr;
}

const StaticMethodInfo* Type::FindStaticMethod(std::string_view name) const
{
    Registry& r = TheRegistry();
    std::shared_lock lock(r.Mutex);
    // Records emptied by Unregister are skipped, so a lookup finds only callable methods of this
    // class; bases are not searched.
    for (const StaticMethodInfo& method : m_StaticMethods)
        if (method.Name == name && method.Invoke)
            return &method;
    return nullptr;
}

const StaticMethodInfo& Type::AddStaticMethod(const Type* type, StaticMethodInfo method)
{
    if (!type)
        throw ArgumentNullException("type");
    if (method.Name.empty() || !method.Invoke)
        throw ArgumentException("A static method needs a name and a callable.", "method");
    Registry& r = TheRegistry();
    std::unique_lock lock(r.Mutex);
    Type& node = TypeRegistryAccess::Mut(type);
    if (!node.m_Registered)
        throw ArgumentException("Class '" + node.m_FullName + "' is not registered.", "type");
    // An emptied record does not block its name: after the class registers again, the method can
    // be added anew as a further record.
    for (const StaticMethodInfo& existing : node.m_StaticMethods)
        if (existing.Name == method.Name && existing.Invoke)
            throw ArgumentException("Class '" + node.m_FullName + "' already has a static method '" + method.Name + "'.",
                                    "method");
    return node.m_StaticMethods.emplace_back(std::move(method));
}

std::vector<std::string> Type::RegistrationErrors()
{
    Registry& r = TheRegistry();
    std::shared_lock lock(r.Mutex);
    return r.Errors;
}

// Interfaces are passed over: for bases (IA, B), with IA an interface and B a class, the result is
// B.
const Type* Type::BaseType() const noexcept
{
    for (const Type* b : m_Bases)
        if (b->IsClass())
            return b;
    return nullptr;
}

std::vector<const Type*> Type::GetInterfaces() const
{
    std::vector<const Type*> out;
    // Bases are pushed in reverse so that they pop in declared order, depth first. With bases (B,
    // IA) and B implementing IB, the result is IB, then IA.
    std::vector<const Type*> stack(m_Bases.rbegin(), m_Bases.rend());
    while (!stack.empty()) {
        const Type* t = stack.back();
        stack.pop_back();
        // An interface reached along several paths is listed once, at its first appearance.
        if (t->IsInterface() && std::find(out.begin(), out.end(), t) == out.end())
            out.push_back(t);
        for (auto it = t->m_Bases.rbegin(); it != t->m_Bases.rend(); ++it)
            stack.push_back(*it);
    }
    return out;
}

// Searches the bases recursively and compares nodes by address, which works because a C++ class
// has a single node. A type is not its own subclass; IsAssignableFrom adds that case.
bool Type::IsSubclassOf(const Type* other) const noexcept
{
    if (!other)
        return false;
    for (const Type* b : m_Bases)
        if (b == other || b->IsSubclassOf(other))
            return true;
    return false;
}

bool Type::IsAssignableFrom(const Type* other) const noexcept
{
    return other != nullptr && (other == this || other->IsSubclassOf(this));
}

std::unique_ptr<Object> Type::CreateInstance() const
{
    // The factory is empty for a class that is abstract, not default-constructible or not derived
    // from Object, and for one that is unregistered.
    if (!m_Factory)
        throw NotSupportedException("Cannot create an instance of '" + m_FullName + "'.");
    return m_Factory();
}

const FieldCodec* Type::FindField(std::string_view name) const
{
    // The class's own fields come first, so a field here hides one of the same name in a base.
    // Bases are then searched depth first in declared order.
    for (const FieldCodec& f : m_Fields)
        if (f.Name == name)
            return &f;
    for (const Type* b : m_Bases)
        if (const FieldCodec* f = b->FindField(name))
            return f;
    return nullptr;
}

void Type::SetField(Object& target, std::string_view name, const nlohmann::json& value) const
{
    const FieldCodec* field = FindField(name);
    if (!field || !field->Read)
        throw ArgumentException("Class '" + m_FullName + "' has no field '" + std::string(name) + "'.",
                                std::string(name));
    // Codecs made by FieldBuilder cast the target to the declaring class by reference, so a target
    // of an unrelated class ends in std::bad_cast.
    field->Read(target, value);
}

namespace internal {
// ReadField calls this before writing the field. For 300 in an 8-bit unsigned field, the limit is
// 255 and the message reads "Value 300 is not a valid integer for this field."
void ThrowFieldRange(const nlohmann::json& value, const char* kind)
{
    throw ArgumentOutOfRangeException("value", "Value " + value.dump() + " is not a valid " + kind + " for this field.");
}
} // namespace internal

std::string Object::ToString() const
{
    return GetType()->FullName();
}

} // namespace Corvel
