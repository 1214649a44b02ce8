#pragma once
/// The module-component registry: one component per exact class, the first registered wins.

#include <string_view>
#include <vector>

#include "Engine/Core/Type.h"
#include "Engine/Scene/Ref.h"
#include "GameFramework/GameFrameworkModuleBase.h"
#include "GameFramework/ShutdownType.h"

namespace QEL {

class GameModuleSystem
{
public:
    /// The scene index a restart loads.
    static constexpr int GameFrameworkSceneId = 0;

    /// Appends a component; null, removed or a second one of the same exact class is ignored.
    static void RegisterModule(GameFrameworkModuleBase* gameFrameworkModule);
    /// The registered component of exactly class T, or null.
    template <class T>
    [[nodiscard]] static T* GetModule()
    {
        return dynamic_cast<T*>(GetModule(Corvel::TypeOf<T>()));
    }
    /// The first registered component whose exact class is `type`, or null.
    [[nodiscard]] static GameFrameworkModuleBase* GetModule(const Corvel::Type* type);
    /// The first registered component whose class's full or short name is `typeName`, or null.
    [[nodiscard]] static GameFrameworkModuleBase* GetModule(std::string_view typeName);
    /// Tears the framework down, then quits, reloads scene 0 or stops there.
    static void Shutdown(ShutdownType shutdownType);

    /// The registered components that are still alive, in registration order.
    [[nodiscard]] static std::vector<GameFrameworkModuleBase*> GetModules();
};

} // namespace QEL
