#pragma once
/// The manager registry: managers created on first request, kept in descending priority (ties in
/// creation order), ticked every frame by the root module and shut down when it is removed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Type.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/GameFrameworkModule.h"

namespace QEL {

class GameFrameworkModuleSystem
{
public:
    /// The manager for T, created on the first request. T is usually a manager interface
    /// ("QEL.IFsmManager" finds the class "QEL.FsmManager"), or a manager class itself. Null when the
    /// found manager is not a T (it stays in the registry).
    template <class T>
    [[nodiscard]] static std::shared_ptr<T> GetModule()
    {
        return std::dynamic_pointer_cast<T>(GetModuleByRequest(Corvel::TypeOf<T>()));
    }

    /// Ticks every manager in list order; an error ends the pass and reaches the caller.
    static void Update(float elapseSeconds, float realElapseSeconds);
    /// Shuts every manager down (ascending priority), empties the list, empties the memory pool, frees
    /// the cached native block and drops the log helper.
    static void Shutdown();

    /// The managers in tick order (debugger, tests).
    [[nodiscard]] static std::vector<std::shared_ptr<GameFrameworkModule>> GetModules();

    /// The manager-interface-to-class rule of `GetModule<T>`, by the requested class's node.
    [[nodiscard]] static std::shared_ptr<GameFrameworkModule> GetModuleByRequest(const Corvel::Type* requested);

private:
    static std::shared_ptr<GameFrameworkModule> GetModule(const Corvel::Type* moduleType);
    static std::shared_ptr<GameFrameworkModule> CreateModule(const Corvel::Type* moduleType);
};

} // namespace QEL
