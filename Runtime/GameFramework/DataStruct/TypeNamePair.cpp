/*
 * Builds and checks the key of a class and a name: each other constructor here delegates to the
 * one that stores and checks both parts, and text and hash are worked out from them on request.
 */
#include "GameFramework/DataStruct/TypeNamePair.h"

#include "GameFramework/Exception/GameFrameworkException.h"

namespace QEL {

TypeNamePair::TypeNamePair(const Corvel::Type* type) : TypeNamePair(type, std::string())
{
}

TypeNamePair::TypeNamePair(const Corvel::Type* type, std::string name) : m_Type(type), m_Name(std::move(name))
{
    if (type == nullptr)
        throw GameFrameworkException("Type is invalid.");
}

TypeNamePair::TypeNamePair(const Corvel::Type* type, const char* name)
    : TypeNamePair(type, name ? std::string(name) : std::string())
{
}

std::string TypeNamePair::ToString() const
{
    // The default constructor leaves m_Type null, so the check is needed here as well.
    if (m_Type == nullptr)
        throw GameFrameworkException("Type is invalid.");
    if (m_Name.empty())
        return m_Type->FullName();
    return m_Type->FullName() + "." + m_Name;
}

std::size_t TypeNamePair::GetHashCode() const noexcept
{
    return std::hash<const Corvel::Type*>()(m_Type) ^ std::hash<std::string>()(m_Name);
}

} // namespace QEL
