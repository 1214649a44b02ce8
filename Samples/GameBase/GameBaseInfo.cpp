// GameBase: shared game utilities. A sample module: one class with a static method.
#include <string>

#include "Engine/Modules/ModuleRegistrar.h"

namespace GameBase {

class GameBaseInfo
{
public:
    static std::string Version() { return "1.0.0"; }
};

} // namespace GameBase

CORVEL_MODULE_REGISTER(registrar)
{
    registrar.Class<GameBase::GameBaseInfo>("GameBase.GameBaseInfo").StaticMethod("Version", &GameBase::GameBaseInfo::Version);
}
