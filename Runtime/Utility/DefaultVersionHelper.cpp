/*
 * Supplies the version text by asking the engine's application on each call, so nothing is cached
 * or needs initialising here.
 */
#include "Utility/DefaultVersionHelper.h"

#include "Engine/Runtime/Application.h"

CORVEL_INTERFACE(QEL::Version::IVersionHelper, "QEL.Version.IVersionHelper")
CORVEL_TYPE(QEL::DefaultVersionHelper, "QEL.DefaultVersionHelper", Corvel::Object, QEL::Version::IVersionHelper)

namespace QEL {

std::string DefaultVersionHelper::GameVersion() const
{
    return Corvel::Application::GetVersion();
}

} // namespace QEL
