#pragma once
/// The key of a class and a name, under which state machines and object pools are registered.

#include <cstddef>
#include <functional>
#include <string>

#include "Engine/Core/Type.h"

namespace QEL {

class TypeNamePair
{
public:
    /// The empty key (no class, empty name). It compares and hashes like any other key; only printing
    /// it fails.
    TypeNamePair() = default;
    /// The key (type, ""). A null type throws "Type is invalid.".
    explicit TypeNamePair(const Corvel::Type* type);
    /// A null type throws "Type is invalid.".
    TypeNamePair(const Corvel::Type* type, std::string name);
    /// A null name is stored as "".
    TypeNamePair(const Corvel::Type* type, const char* name);

    [[nodiscard]] const Corvel::Type* Type() const noexcept { return m_Type; }
    [[nodiscard]] const std::string& Name() const noexcept { return m_Name; }

    /// The class's full name, followed by "." and the name when the name is not empty. Throws
    /// "Type is invalid." for the empty key.
    [[nodiscard]] std::string ToString() const;
    /// The class's hash combined by exclusive or with the name's hash.
    [[nodiscard]] std::size_t GetHashCode() const noexcept;
    /// Same class and ordinal-equal names.
    [[nodiscard]] bool Equals(const TypeNamePair& value) const noexcept
    {
        return m_Type == value.m_Type && m_Name == value.m_Name;
    }

    friend bool operator==(const TypeNamePair& a, const TypeNamePair& b) noexcept { return a.Equals(b); }

private:
    const Corvel::Type* m_Type = nullptr;
    std::string m_Name;
};

} // namespace QEL

template <>
struct std::hash<QEL::TypeNamePair>
{
    std::size_t operator()(const QEL::TypeNamePair& pair) const noexcept { return pair.GetHashCode(); }
};
