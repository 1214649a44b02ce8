// GameProto: the message definitions. A sample module: a static method with arguments.
#include <any>
#include <span>
#include <string>

#include "Engine/Modules/ModuleRegistrar.h"

namespace GameProto {

class ProtoRegistry
{
public:
    /// The message id of a message name (its first argument): a stable hash of the name.
    static int MessageId(std::span<const std::any> args)
    {
        if (args.size() != 1 || args[0].type() != typeid(std::string))
            throw Corvel::ArgumentException("MessageId takes one string.", "args");
        unsigned id = 2166136261u;
        for (unsigned char c : std::any_cast<const std::string&>(args[0]))
            id = (id ^ c) * 16777619u;
        return static_cast<int>(id & 0x7fffffffu);
    }
};

} // namespace GameProto

CORVEL_MODULE_REGISTER(registrar)
{
    registrar.Class<GameProto::ProtoRegistry>("GameProto.ProtoRegistry").StaticMethod("MessageId", &GameProto::ProtoRegistry::MessageId);
}
