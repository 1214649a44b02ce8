/*
 * Finds classes by name through the engine's class registry and remembers the successful lookups.
 * GetType asks its cache first and then Resolve, which tries the name as given before splitting
 * off a module suffix. The module list holds one fixed name, so a suffix naming another module
 * finds nothing.
 */
#include "GameFramework/Utility/UtilityAssembly.h"

#include <unordered_map>

#include "Engine/Core/Type.h"
#include "GameFramework/Exception/GameFrameworkException.h"

namespace QEL::Utility {

namespace {

// The is_transparent tag, together with std::equal_to<>, lets the cache be searched with a
// string_view without building a std::string for each lookup.
struct StringHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
};

std::unordered_map<std::string, const ::Corvel::Type*, StringHash, std::equal_to<>>& CachedTypes()
{
    static std::unordered_map<std::string, const ::Corvel::Type*, StringHash, std::equal_to<>> cache;
    return cache;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// The registry's answer for a plain or a module-qualified name.
const ::Corvel::Type* Resolve(std::string_view typeName)
{
    if (const ::Corvel::Type* type = ::Corvel::Type::Find(typeName))
        return type;
    std::size_t comma = typeName.find(',');
    if (comma == std::string_view::npos)
        return nullptr;
    // For "QEL.DefaultLogHelper, Corvel.Types" the text after the comma trims to "Corvel.Types",
    // which matches the module list, and "QEL.DefaultLogHelper" is then looked up.
    std::string_view module = Trim(typeName.substr(comma + 1));
    for (const std::string& name : Assembly::GetAssemblies())
        if (module == name)
            return ::Corvel::Type::Find(Trim(typeName.substr(0, comma)));
    return nullptr;
}

} // namespace

const std::vector<std::string>& Assembly::GetAssemblies()
{
    static const std::vector<std::string> assemblies{"Corvel.Types"};
    return assemblies;
}

std::vector<const ::Corvel::Type*> Assembly::GetTypes()
{
    return ::Corvel::Type::All();
}

void Assembly::GetTypes(std::vector<const ::Corvel::Type*>* results)
{
    if (results == nullptr)
        throw GameFrameworkException("Results is invalid.");
    results->clear();
    std::vector<const ::Corvel::Type*> all = ::Corvel::Type::All();
    results->insert(results->end(), all.begin(), all.end());
}

const ::Corvel::Type* Assembly::GetType(std::string_view typeName)
{
    if (typeName.empty())
        throw GameFrameworkException("Type name is invalid.");
    auto& cache = CachedTypes();
    if (auto it = cache.find(typeName); it != cache.end())
        return it->second;
    const ::Corvel::Type* type = Resolve(typeName);
    // The key is the name as written, so the plain and the module-qualified spelling of one class
    // take separate entries pointing to the same type.
    if (type != nullptr)
        cache.emplace(std::string(typeName), type);
    return type;
}

} // namespace QEL::Utility
