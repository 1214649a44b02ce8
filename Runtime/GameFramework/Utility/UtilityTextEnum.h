#pragma once
/// Names of enumeration values for text output. An enumeration gets names by specialising
/// `QEL::Utility::EnumNames` next to its declaration:
///
///     QEL_ENUM_NAMES(QEL::AudioType, {QEL::AudioType::Sound, "Sound"}, {QEL::AudioType::Music, "Music"})
///
/// Values without a name (and enumerations without names) print as their number. A flags enumeration
/// uses `QEL_FLAGS_ENUM_NAMES`: a value that is no single name prints as the names of its bits joined
/// with ", ".

#include <string_view>
#include <type_traits>
#include <utility>

namespace QEL::Utility {

template <class E>
struct EnumNames
{
};

template <class E>
concept HasEnumNames = std::is_enum_v<E> && requires { EnumNames<E>::Values; };

/// The name of a value, or an empty view when it has none.
template <class E>
[[nodiscard]] constexpr std::string_view GetEnumName(E value) noexcept
{
    if constexpr (HasEnumNames<E>) {
        for (const auto& entry : EnumNames<E>::Values)
            if (entry.first == value)
                return entry.second;
    }
    return {};
}

} // namespace QEL::Utility

#define QEL_ENUM_NAMES(E, ...)                                                                     \
    template <>                                                                                    \
    struct QEL::Utility::EnumNames<E>                                                              \
    {                                                                                              \
        static constexpr bool IsFlags = false;                                                     \
        static constexpr std::pair<E, std::string_view> Values[] = {__VA_ARGS__};                  \
    };

#define QEL_FLAGS_ENUM_NAMES(E, ...)                                                               \
    template <>                                                                                    \
    struct QEL::Utility::EnumNames<E>                                                              \
    {                                                                                              \
        static constexpr bool IsFlags = true;                                                      \
        static constexpr std::pair<E, std::string_view> Values[] = {__VA_ARGS__};                  \
    };
