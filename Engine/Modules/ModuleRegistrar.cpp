/*
 * Puts a module's classes into the process-wide type registry and keeps each returned node, so
 * that a registration that fails part-way can be taken back.
 */
#include "Engine/Modules/ModuleRegistrar.h"

namespace Corvel {

const Type* ModuleRegistrar::AddType(Type::Registration registration)
{
    if (registration.FullName.empty() || registration.CppType == nullptr)
        throw ArgumentException("A class needs a full name and its C++ type.", "registration");
    // Copied out because the registration is moved from below, while the name is still needed to
    // look the node up again and for the error text.
    const std::string fullName = registration.FullName;
    if (Type::Find(fullName) != nullptr)
        throw InvalidOperationException("Code module '" + m_ModuleName + "' registers the class '" + fullName +
                                        "', which is already registered.");
    if (Type::Get(*registration.CppType)->IsRegistered())
        throw InvalidOperationException("Code module '" + m_ModuleName + "' registers the class '" + fullName +
                                        "' with a C++ type that is already registered under another name.");
    const Type* type = Type::Register(std::move(registration));
    if (!type->IsRegistered() || Type::Find(fullName) != type)
        throw InvalidOperationException("Code module '" + m_ModuleName + "' could not register the class '" +
                                        fullName + "'.");
    m_Types.push_back(type);
    return type;
}

void ModuleRegistrar::Undo() noexcept
{
    // Newest first, so a class is removed before those registered ahead of it, which may be its
    // bases.
    for (auto it = m_Types.rbegin(); it != m_Types.rend(); ++it)
        Type::Unregister(*it);
    m_Types.clear();
}

} // namespace Corvel
