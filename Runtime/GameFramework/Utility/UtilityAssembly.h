#pragma once
/// Class lookup by name. Every code module, the host's and the hot-update modules loaded later, registers
/// its classes in the one class registry, so the registry is the single module this lookup searches.

#include <string>
#include <string_view>
#include <vector>

namespace Corvel {
class Type;
}

namespace QEL::Utility {

class Assembly
{
public:
    /// The code modules as a lookup sees them, taken when the class is first used: one entry, the class
    /// registry ("Corvel.Types").
    [[nodiscard]] static const std::vector<std::string>& GetAssemblies();
    /// Every registered class and interface, in registration order.
    [[nodiscard]] static std::vector<const ::Corvel::Type*> GetTypes();
    /// The same into `results`, emptied first; null throws "Results is invalid.".
    static void GetTypes(std::vector<const ::Corvel::Type*>* results);
    /// The class of a dotted full name ("QEL.DefaultLogHelper"), optionally module-qualified
    /// ("QEL.DefaultLogHelper, Corvel.Types"); null when none is registered. Hits are cached by exact
    /// name, misses are not (a module loaded later may add the class). An empty name throws "Type name
    /// is invalid.".
    [[nodiscard]] static const ::Corvel::Type* GetType(std::string_view typeName);
};

} // namespace QEL::Utility
