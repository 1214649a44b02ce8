// Net: the network layer. A sample module: a class created by name through the class registry.
#include <string>

#include "Engine/Core/Type.h"
#include "Engine/Modules/ModuleRegistrar.h"

namespace Net {

class NetClient : public Corvel::Object
{
public:
    static int DefaultPort() { return 7000; }
    [[nodiscard]] std::string ToString() const override { return "NetClient(" + std::to_string(DefaultPort()) + ")"; }
};

} // namespace Net

CORVEL_MODULE_REGISTER(registrar)
{
    registrar.Class<Net::NetClient, Corvel::Object>("Net.NetClient").StaticMethod("DefaultPort", &Net::NetClient::DefaultPort);
}
