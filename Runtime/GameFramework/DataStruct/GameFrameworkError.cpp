/*
 * Holds the throw that the linked list calls for a null list or an empty removal.
 */
#include "GameFramework/DataStruct/GameFrameworkError.h"

#include "GameFramework/Exception/GameFrameworkException.h"

namespace QEL::internal {

void ThrowGameFrameworkException(const std::string& message)
{
    throw QEL::GameFrameworkException(message);
}

} // namespace QEL::internal
