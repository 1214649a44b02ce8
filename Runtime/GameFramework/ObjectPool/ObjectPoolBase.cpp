/*
 * Builds a pool's full name from its object type and its own name.
 */
#include "GameFramework/ObjectPool/ObjectPoolBase.h"

#include "GameFramework/DataStruct/TypeNamePair.h"

namespace QEL {

std::string ObjectPoolBase::FullName() const
{
    return TypeNamePair(ObjectType(), Name()).ToString();
}

} // namespace QEL
