/*
 * Keeps the managers in one process-wide list sorted by descending priority and creates them on
 * demand. A request is resolved by name to a concrete type, then answered with the existing
 * instance or a newly inserted one. Update walks the list forwards and Shutdown walks it
 * backwards. Both insertion and shutdown raise a version number, by which Update notices that the
 * list changed under it.
 */
#include "GameFramework/GameFrameworkModuleSystem.h"

#include <exception>

#include "Engine/Core/Exception.h"
#include "GameFramework/Log/GameFrameworkLog.h"
#include "GameFramework/MemoryPool/MemoryPool.h"
#include "GameFramework/Utility/UtilityAssembly.h"
#include "GameFramework/Utility/UtilityMarshal.h"
#include "GameFramework/Utility/UtilityText.h"

CORVEL_TYPE(QEL::GameFrameworkModule, "QEL.GameFrameworkModule", Corvel::Object)

namespace QEL {
namespace {

struct Registry
{
    std::vector<std::shared_ptr<GameFrameworkModule>> Modules;
    std::uint64_t Version = 0; // changes with every insertion or removal
};

Registry& R()
{
    static Registry r;
    return r;
}

} // namespace

std::shared_ptr<GameFrameworkModule> GameFrameworkModuleSystem::GetModuleByRequest(const Corvel::Type* requested)
{
    const std::string& fullName = requested->FullName();
    // A name shorter than the prefix also compares unequal and is rejected.
    if (fullName.compare(0, 4, "QEL.") != 0)
        throw GameFrameworkException(
            Utility::Text::Format("You must get a Game Framework module, but '{0}' is not.", fullName));

    const std::string& ns = requested->Namespace();
    const std::string& name = requested->Name();
    // Drops the first letter of the name, so a request for QEL.IAudio looks up QEL.Audio. When
    // that finds nothing, the unshortened name is tried, which lets a concrete type be requested
    // directly.
    std::string moduleName = Utility::Text::Format("{0}.{1}", ns, name.substr(name.empty() ? 0 : 1));
    const Corvel::Type* moduleType = Utility::Assembly::GetType(moduleName);
    if (moduleType == nullptr) {
        moduleName = Utility::Text::Format("{0}.{1}", ns, name);
        moduleType = Utility::Assembly::GetType(moduleName);
        if (moduleType == nullptr)
            throw GameFrameworkException(
                Utility::Text::Format("Can not find Game Framework module type '{0}'.", moduleName));
    }
    return GetModule(moduleType);
}

std::shared_ptr<GameFrameworkModule> GameFrameworkModuleSystem::GetModule(const Corvel::Type* moduleType)
{
    // The match is on the exact type: an instance of a derived type does not answer a request for
    // its base.
    for (const auto& module : R().Modules)
        if (module->GetType() == moduleType)
            return module;
    return CreateModule(moduleType);
}

std::shared_ptr<GameFrameworkModule> GameFrameworkModuleSystem::CreateModule(const Corvel::Type* moduleType)
{
    std::unique_ptr<Corvel::Object> created;
    if (moduleType->CanCreateInstance())
        created = moduleType->CreateInstance();
    if (!created)
        throw GameFrameworkException(Utility::Text::Format("Can not create module '{0}'.", moduleType->FullName()));
    // The cast is tested before ownership is released, so an object of the wrong type is still
    // deleted when this throws.
    auto* raw = dynamic_cast<GameFrameworkModule*>(created.get());
    if (raw == nullptr)
        throw Corvel::InvalidCastException("Unable to cast object of type '" + moduleType->FullName() +
                                           "' to type 'QEL.GameFrameworkModule'.");
    created.release();
    std::shared_ptr<GameFrameworkModule> module(raw);

    auto& modules = R().Modules;
    auto at = modules.begin();
    // The strict comparison puts a new manager behind those of equal priority: with 10, 5, 5 in
    // the list, another 5 goes last and a 7 goes right after the 10.
    for (; at != modules.end(); ++at)
        if (module->Priority() > (*at)->Priority())
            break;
    modules.insert(at, module);
    ++R().Version;
    return module;
}

void GameFrameworkModuleSystem::Update(float elapseSeconds, float realElapseSeconds)
{
    Registry& r = R();
    const std::uint64_t version = r.Version;
    for (std::size_t i = 0; i < r.Modules.size(); ++i) {
        // A manager created during a tick makes the list longer, so the loop comes back here and
        // throws. A shutdown during a tick empties the list instead, and the loop ends at its size
        // test.
        if (r.Version != version)
            throw Corvel::InvalidOperationException(
                "Collection was modified; enumeration operation may not execute.");
        // Hold the manager: its own Update may shut the registry down.
        std::shared_ptr<GameFrameworkModule> module = r.Modules[i];
        module->Update(elapseSeconds, realElapseSeconds);
    }
}

void GameFrameworkModuleSystem::Shutdown()
{
    Registry& r = R();
    // Every manager is shut down even when one fails; the first error is reported after the rest of
    // the shutdown ran, so a failing manager never leaves the framework half torn down.
    std::exception_ptr firstError;
    // Iterates over a copy, so a manager that requests another one while shutting down cannot
    // invalidate the iterators; the copy also keeps each manager alive until the function ends.
    std::vector<std::shared_ptr<GameFrameworkModule>> modules = r.Modules;
    for (auto it = modules.rbegin(); it != modules.rend(); ++it) {
        try {
            (*it)->Shutdown();
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
        }
    }
    r.Modules.clear();
    ++r.Version;
    // The shared services are released after the loop, so managers can still use them in their own
    // Shutdown.
    MemoryPool::ClearAll();
    Utility::Marshal::FreeCachedHGlobal();
    GameFrameworkLog::SetLogHelper(nullptr);
    if (firstError)
        std::rethrow_exception(firstError);
}

std::vector<std::shared_ptr<GameFrameworkModule>> GameFrameworkModuleSystem::GetModules()
{
    // Returns a copy: later changes to the registry do not show in it, and it shares ownership of
    // the managers.
    return R().Modules;
}

} // namespace QEL
