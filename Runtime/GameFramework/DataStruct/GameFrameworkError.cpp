#include "GameFramework/DataStruct/GameFrameworkError.h"

#if __has_include("GameFramework/Exception/GameFrameworkException.h")
#include "GameFramework/Exception/GameFrameworkException.h"
#define QEL_HAS_GAME_FRAMEWORK_EXCEPTION 1
#else
#include "Engine/Core/Exception.h"
#endif

namespace QEL::internal {

void ThrowGameFrameworkException(const std::string& message)
{
#ifdef QEL_HAS_GAME_FRAMEWORK_EXCEPTION
    throw QEL::GameFrameworkException(message);
#else
    // Until the framework exception is part of the tree, its base carries the message.
    throw Corvel::Exception(message);
#endif
}

} // namespace QEL::internal
