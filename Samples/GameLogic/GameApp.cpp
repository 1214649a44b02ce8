// GameLogic: the game's entry. The launcher finds "GameApp" and its static "Entrance" by name in this
// module and calls it with one argument, the list of loaded code modules.
#include <any>
#include <span>
#include <string>

#include "Engine/Console/Console.h"
#include "Engine/Modules/CodeModule.h"
#include "Engine/Modules/ModuleRegistrar.h"

namespace GameLogic {

class GameApp
{
public:
    /// Logs one line naming the modules in the process, in the order their loads completed.
    static void Entrance([[maybe_unused]] std::span<const std::any> args)
    {
        std::string line = "GameApp.Entrance:";
        const char* separator = " ";
        for (const Corvel::CodeModule* module : Corvel::CodeModule::All()) {
            line += separator + module->Name();
            separator = ", ";
        }
        Corvel::Console::Log(line);
    }
};

} // namespace GameLogic

CORVEL_MODULE_REGISTER(registrar)
{
    registrar.Class<GameLogic::GameApp>("GameApp").StaticMethod("Entrance", &GameLogic::GameApp::Entrance);
}
