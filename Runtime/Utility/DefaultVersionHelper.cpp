#include "Utility/DefaultVersionHelper.h"

// The application's version, set by the build of the application package.
#ifndef QEL_APPLICATION_VERSION
#define QEL_APPLICATION_VERSION "1.0.0"
#endif

CORVEL_INTERFACE(QEL::Version::IVersionHelper, "QEL.Version.IVersionHelper")
CORVEL_TYPE(QEL::DefaultVersionHelper, "QEL.DefaultVersionHelper", Corvel::Object, QEL::Version::IVersionHelper)

namespace QEL {

std::string DefaultVersionHelper::GameVersion() const
{
    return QEL_APPLICATION_VERSION;
}

} // namespace QEL
