// GameLogic: the game's entry. The launcher finds "GameApp" and its static "Entrance" by name in this
// module and calls it with one argument, the list of loaded code modules.
#include <any>
#include <span>
#include <string>
#include <vector>

#include "Engine/Console/Console.h"
#include "Engine/Modules/CodeModule.h"
#include "Engine/Modules/ModuleRegistrar.h"
#include "Engine/Runtime/Application.h"

namespace GameLogic {

class GameApp
{
public:
    /// Logs one line naming the hot-update modules in the order their loads completed (the launcher's
    /// list; without one, every module of the process), then ends the sample: the application quits.
    static void Entrance(std::span<const std::any> args)
    {
        std::vector<const Corvel::CodeModule*> modules;
        if (!args.empty()) {
            if (const auto* list = std::any_cast<std::vector<const Corvel::CodeModule*>>(&args[0]))
                modules = *list;
        } else {
            modules = Corvel::CodeModule::All();
        }
        std::string line = "GameApp.Entrance:";
        const char* separator = " ";
        for (const Corvel::CodeModule* module : modules) {
            line += separator + module->Name();
            separator = ", ";
        }
        Corvel::Console::Log(line);
        Corvel::Application::Quit();
    }
};

} // namespace GameLogic

CORVEL_MODULE_REGISTER(registrar)
{
    registrar.Class<GameLogic::GameApp>("GameApp").StaticMethod("Entrance", &GameLogic::GameApp::Entrance);
}
