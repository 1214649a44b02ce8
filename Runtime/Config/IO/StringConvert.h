#pragma once
/// Text-to-value helpers for the cells of configuration tables. Numbers use the invariant form: optional
/// surrounding white space, an optional sign, digits, '.' as the decimal point. A text that is not a
/// number throws `Corvel::FormatException`; a number out of the target's range throws
/// `Corvel::FormatException` as well.

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Engine/Core/Exception.h"
#include "GameFramework/Utility/UtilityTextEnum.h"
#include "Engine/Math/Vector.h"

namespace QEL::Config::IO {

namespace internal {
/// A C++ type's name in dotted form ("Game::Colour" -> "Game.Colour").
[[nodiscard]] std::string DottedTypeName(const std::type_info& type);
} // namespace internal

/// The full name of an enumeration in messages; specialise `Get()` to give another name.
template <class E>
struct EnumFullName
{
    static std::string Get() { return internal::DottedTypeName(typeid(E)); }
};

namespace internal {
[[nodiscard]] std::int64_t ParseSigned(std::string_view text, std::int64_t min, std::int64_t max, const char* typeName);
[[nodiscard]] std::uint64_t ParseUnsigned(std::string_view text, std::uint64_t max, const char* typeName);
[[nodiscard]] double ParseDouble(std::string_view text);
[[nodiscard]] float ParseFloat(std::string_view text);
[[nodiscard]] bool ParseBool(std::string_view text);
[[nodiscard]] std::string EnumError(const char* format, const std::string& typeName, std::string_view value);
} // namespace internal

class StringConvert
{
public:
    /// The pattern of `StringToParams`: a number in braces.
    static constexpr const char* REGEX = R"(\{[-+]?[0-9]+\.?[0-9]*\})";

    /// Replaces the escapes backslash-n, backslash-r and backslash-t by their control characters.
    [[nodiscard]] static std::string ReplaceSpecialChar(std::string_view str);
    [[nodiscard]] static std::string StringToString(std::string_view str) { return std::string(str); }
    /// True when the text as a 32-bit integer is greater than 0.
    [[nodiscard]] static bool StringToBool(std::string_view str);

    /// The text as T: integers, floating-point numbers, bool ("True"/"False", any case) or string.
    template <class T>
    [[nodiscard]] static T StringToValue(std::string_view str)
    {
        if constexpr (std::is_same_v<T, bool>) {
            return internal::ParseBool(str);
        } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
            return static_cast<T>(internal::ParseSigned(str, INT64_C(0) + std::numeric_limits<T>::min(),
                                                        std::numeric_limits<T>::max(), TypeName<T>()));
        } else if constexpr (std::is_integral_v<T>) {
            return static_cast<T>(internal::ParseUnsigned(str, std::numeric_limits<T>::max(), TypeName<T>()));
        } else if constexpr (std::is_same_v<T, float>) {
            return internal::ParseFloat(str);
        } else if constexpr (std::is_same_v<T, double>) {
            return internal::ParseDouble(str);
        } else {
            static_assert(std::is_same_v<T, std::string>, "no text conversion for this type");
            return std::string(str);
        }
    }

    /// Splits at every separator, drops empty pieces and converts the rest.
    template <class T>
    [[nodiscard]] static std::vector<T> StringToValueList(std::string_view str, char separator)
    {
        std::vector<T> list;
        for (std::string_view piece : Split(str, separator))
            list.push_back(StringToValue<T>(piece));
        return list;
    }
    [[nodiscard]] static std::vector<std::string> StringToStringList(std::string_view str, char separator);

    /// The member of E whose value is `index`; otherwise `Corvel::ArgumentException`
    /// "Enum {0} is not defined index {1}". E's members are its `QEL_ENUM_NAMES` list.
    template <class E>
    [[nodiscard]] static E IndexToEnum(int index)
    {
        static_assert(Utility::HasEnumNames<E>, "IndexToEnum needs the enumeration's QEL_ENUM_NAMES list");
        for (const auto& [value, name] : Utility::EnumNames<E>::Values)
            if (static_cast<long long>(value) == index)
                return value;
        throw Corvel::ArgumentException(
            internal::EnumError("Enum {0} is not defined index {1}", EnumFullName<E>::Get(), std::to_string(index)));
    }
    template <class E>
    [[nodiscard]] static E IndexToEnum(std::string_view index)
    {
        return IndexToEnum<E>(StringToValue<std::int32_t>(index));
    }
    /// The member of E named exactly `name`; otherwise `Corvel::ArgumentException`
    /// "Enum {0} is not defined name {1}".
    template <class E>
    [[nodiscard]] static E NameToEnum(std::string_view name)
    {
        static_assert(Utility::HasEnumNames<E>, "NameToEnum needs the enumeration's QEL_ENUM_NAMES list");
        for (const auto& [value, memberName] : Utility::EnumNames<E>::Values)
            if (memberName == name)
                return value;
        throw Corvel::ArgumentException(
            internal::EnumError("Enum {0} is not defined name {1}", EnumFullName<E>::Get(), name));
    }

    /// Every braced number of the text, left to right ("a{1}b{-2.5}{x}" gives 1 and -2.5).
    [[nodiscard]] static std::vector<float> StringToParams(std::string_view str);
    /// The first three values of `StringToValueList<float>`; fewer than three throw
    /// `Corvel::ArgumentOutOfRangeException`.
    [[nodiscard]] static Corvel::Vector3 StringToVector3(std::string_view str, char separator);

private:
    [[nodiscard]] static std::vector<std::string_view> Split(std::string_view str, char separator);
    template <class T>
    static constexpr const char* TypeName()
    {
        if constexpr (sizeof(T) == 1)
            return std::is_signed_v<T> ? "SByte" : "Byte";
        else if constexpr (sizeof(T) == 2)
            return std::is_signed_v<T> ? "Int16" : "UInt16";
        else if constexpr (sizeof(T) == 4)
            return std::is_signed_v<T> ? "Int32" : "UInt32";
        else
            return std::is_signed_v<T> ? "Int64" : "UInt64";
    }
};

} // namespace QEL::Config::IO
