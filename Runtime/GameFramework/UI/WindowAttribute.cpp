/*
 * Holds one process-wide table from class to window annotation, which Register fills and Of
 * searches under the same mutex.
 */
#include "GameFramework/UI/WindowAttribute.h"

#include <map>
#include <memory>
#include <mutex>

namespace QEL {
namespace {

struct Registry
{
    std::mutex Mutex;
    // Nodes of the class registry live for the process, so their addresses are stable keys.
    std::map<const Corvel::Type*, std::unique_ptr<WindowAttribute>> Attributes;
};

Registry& TheRegistry()
{
    // Built on first use, so registrations that run during static initialization of other source
    // files find a constructed table.
    static Registry registry;
    return registry;
}

} // namespace

void WindowAttribute::Register(const Corvel::Type* type, WindowAttribute attribute)
{
    if (!type)
        return;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.Mutex);
    auto& slot = r.Attributes[type];
    // Overwriting in place keeps the pointers that Of has already returned valid after a second
    // registration.
    if (slot)
        *slot = std::move(attribute);
    else
        slot = std::make_unique<WindowAttribute>(std::move(attribute));
}

const WindowAttribute* WindowAttribute::Of(const Corvel::Type* type)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.Mutex);
    auto it = r.Attributes.find(type);
    return it == r.Attributes.end() ? nullptr : it->second.get();
}

} // namespace QEL
