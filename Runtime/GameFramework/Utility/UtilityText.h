#pragma once
/// The composite text formatter behind every framework message, log line and label:
/// `Utility::Text::Format("{0} Bytes", 512)`. Format strings use the "{index[,alignment][:format]}"
/// placeholders with "{{" and "}}" for literal braces; numbers, dates and time spans are written in the
/// invariant culture (the process locale never matters).
///
/// Argument kinds: bool ("True"/"False"), characters (`char`, `char8_t`, `char16_t`, `char32_t`,
/// `wchar_t`), integers of every width (`int8_t`/`uint8_t` are numbers), `float` (kept in single
/// precision), `double`, enumerations (by name, see UtilityTextEnum.h), strings (`std::string`,
/// `std::string_view`, `const char*`; a null pointer or an empty `std::optional` writes nothing),
/// `std::chrono` time points of the system clock (UTC fields) or of `local_t` (local fields),
/// `std::chrono::duration` (a time span), the engine's float vectors, objects with `ToString()` or
/// `ToString(std::string_view format)`, pointers and smart pointers to any of these (null writes
/// nothing), `std::exception_ptr` (its full text). Other types specialise `TextFormatter<T>`.

#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "Engine/Core/Exception.h"
#include "Engine/Math/Vector.h"
#include "GameFramework/Utility/UtilityTextEnum.h"

namespace QEL::Utility {

/// A format string that may be null (a null `const char*`, a default-constructed `std::string_view`
/// or an empty `std::optional<std::string>`); the empty string is not null.
class FormatText
{
public:
    constexpr FormatText(std::nullptr_t) noexcept {}
    constexpr FormatText(const char* text) noexcept
        : m_Data(text), m_Size(text ? std::char_traits<char>::length(text) : 0)
    {
    }
    constexpr FormatText(std::string_view text) noexcept : m_Data(text.data()), m_Size(text.size()) {}
    FormatText(const std::string& text) noexcept : m_Data(text.data()), m_Size(text.size()) {}
    FormatText(const std::optional<std::string>& text) noexcept
        : m_Data(text ? text->data() : nullptr), m_Size(text ? text->size() : 0)
    {
    }

    [[nodiscard]] constexpr bool IsNull() const noexcept { return m_Data == nullptr; }
    [[nodiscard]] constexpr std::string_view View() const noexcept
    {
        return m_Data ? std::string_view(m_Data, m_Size) : std::string_view();
    }

private:
    const char* m_Data = nullptr;
    std::size_t m_Size = 0;
};

/// One typed argument, passed unconverted: its address and the function that writes it.
struct FormatArg
{
    /// Appends the value's text for `format` (empty when the placeholder has none).
    using AppendFunction = void (*)(std::string& out, const void* value, std::string_view format);
    const void* Value = nullptr;
    AppendFunction Append = nullptr;
};

/// Text form of a type the formatter does not know: specialise with
/// `static void Append(std::string& out, const T& value, std::string_view format)`.
template <class T>
struct TextFormatter;

/// Non-template writers of the built-in kinds (UtilityText.cpp). Each throws `::Corvel::FormatException`
/// for a format string its kind does not accept.
namespace TextInternal {

enum class DateTimeKind
{
    Utc,
    Local,
};

void AppendSigned(std::string& out, std::int64_t value, int byteWidth, std::string_view format);
void AppendUnsigned(std::string& out, std::uint64_t value, int byteWidth, std::string_view format);
void AppendSingle(std::string& out, float value, std::string_view format);
void AppendDouble(std::string& out, double value, std::string_view format);
void AppendBool(std::string& out, bool value);
/// A code point as UTF-8 (surrogates and values beyond U+10FFFF as U+FFFD).
void AppendCodePoint(std::string& out, char32_t value);
/// A date from days since 1970-01-01 and the 100-ns ticks into that day.
void AppendDateTime(std::string& out, std::int64_t days, std::int64_t tickOfDay, DateTimeKind kind,
                    std::string_view format);
/// A time span of 100-ns ticks.
void AppendTimeSpan(std::string& out, std::int64_t ticks, std::string_view format);
/// "(x, y, ...)" with each component written with `format` ("F2" when empty).
void AppendVector(std::string& out, const float* components, int count, std::string_view format);
/// Number form of an enumeration value for the "D" and "X" formats and for values without a name.
void AppendEnumNumber(std::string& out, std::uint64_t raw, bool isSigned, int byteWidth, std::string_view format);
/// Throws unless `format` is one of the enumeration formats ("", G, g, D, d, X, x, F, f); returns its letter
/// upper-cased ('G' for an empty format).
char CheckEnumFormat(std::string_view format);
/// A time span from a count of Num/Den seconds, clamped to the representable range.
std::int64_t ToTicks(long double seconds) noexcept;
std::int64_t ToTicks(std::int64_t count, std::intmax_t num, std::intmax_t den) noexcept;

template <class T>
struct IsOptional : std::false_type
{
};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type
{
};
template <class T>
struct IsSmartPointer : std::false_type
{
};
template <class T>
struct IsSmartPointer<std::shared_ptr<T>> : std::true_type
{
};
template <class T, class D>
struct IsSmartPointer<std::unique_ptr<T, D>> : std::true_type
{
};
template <class T>
struct IsDuration : std::false_type
{
};
template <class R, class P>
struct IsDuration<std::chrono::duration<R, P>> : std::true_type
{
};
template <class T>
struct IsTimePoint : std::false_type
{
    static constexpr bool Utc = false;
    static constexpr bool Local = false;
};
template <class C, class D>
struct IsTimePoint<std::chrono::time_point<C, D>> : std::true_type
{
    static constexpr bool Utc = std::is_same_v<C, std::chrono::system_clock>;
    static constexpr bool Local = std::is_same_v<C, std::chrono::local_t>;
};

template <class T>
inline constexpr bool IsCharacter = std::is_same_v<T, char> || std::is_same_v<T, char8_t> ||
                                    std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t> ||
                                    std::is_same_v<T, wchar_t>;

template <class T>
inline constexpr bool AlwaysFalse = false;

template <class E>
void AppendEnum(std::string& out, E value, std::string_view format)
{
    using U = std::underlying_type_t<E>;
    const auto raw = static_cast<std::uint64_t>(static_cast<U>(value));
    const char kind = CheckEnumFormat(format);
    if (kind == 'G' || kind == 'F') {
        if constexpr (HasEnumNames<E>) {
            const std::string_view name = GetEnumName(value);
            if (!name.empty()) {
                out.append(name);
                return;
            }
            if (EnumNames<E>::IsFlags || kind == 'F') {
                // Bits covered by named values, highest first, written lowest first.
                std::uint64_t rest = raw;
                std::size_t picked[64];
                std::size_t pickedCount = 0;
                constexpr std::size_t n = std::size(EnumNames<E>::Values);
                for (std::size_t i = n; i-- > 0 && rest != 0 && pickedCount < 64;) {
                    const auto bits = static_cast<std::uint64_t>(static_cast<U>(EnumNames<E>::Values[i].first));
                    if (bits != 0 && (raw & bits) == bits && (rest & bits) != 0) {
                        rest &= ~bits;
                        picked[pickedCount++] = i;
                    }
                }
                if (rest == 0 && pickedCount > 0) {
                    for (std::size_t k = pickedCount; k-- > 0;) {
                        out.append(EnumNames<E>::Values[picked[k]].second);
                        if (k != 0)
                            out.append(", ");
                    }
                    return;
                }
            }
        }
        AppendEnumNumber(out, raw, std::is_signed_v<U>, sizeof(U), {});
        return;
    }
    AppendEnumNumber(out, raw, std::is_signed_v<U>, sizeof(U), format);
}

/// True when `AppendValue` has a text form for U (the same cases, in the same order).
template <class U>
consteval bool HasTextForm()
{
    if constexpr (std::is_void_v<U> || std::is_function_v<U>)
        return false;
    else if constexpr (requires(std::string& out, const U& value, std::string_view format) {
                      TextFormatter<U>::Append(out, value, format);
                  })
        return true;
    else if constexpr (std::is_arithmetic_v<U> || std::is_enum_v<U> || std::is_same_v<U, std::nullptr_t>)
        return true;
    else if constexpr (std::is_array_v<U>)
        return std::is_same_v<std::remove_cv_t<std::remove_extent_t<U>>, char>;
    else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*> ||
                       std::is_convertible_v<const U&, std::string_view>)
        return true;
    else if constexpr (IsOptional<U>::value)
        return HasTextForm<std::remove_cv_t<typename U::value_type>>();
    else if constexpr (IsTimePoint<U>::value)
        return IsTimePoint<U>::Utc || IsTimePoint<U>::Local;
    else if constexpr (IsDuration<U>::value || std::is_same_v<U, std::exception_ptr>)
        return true;
    else if constexpr (requires(const U& value) { value.ToString(); } ||
                       requires(const U& value, std::string_view format) { value.ToString(format); })
        return true;
    else if constexpr (std::is_pointer_v<U>)
        return HasTextForm<std::remove_cv_t<std::remove_pointer_t<U>>>();
    else if constexpr (IsSmartPointer<U>::value)
        return HasTextForm<std::remove_cv_t<typename U::element_type>>();
    else
        return false;
}

template <class T>
void AppendValue(std::string& out, const T& value, std::string_view format);

template <class T>
void AppendObject(std::string& out, const T& value, std::string_view format)
{
    if constexpr (requires { value.ToString(format); })
        out.append(value.ToString(format));
    else
        out.append(value.ToString());
}

template <class T>
void AppendValue(std::string& out, const T& value, std::string_view format)
{
    using U = std::remove_cvref_t<T>;
    if constexpr (requires { TextFormatter<U>::Append(out, value, format); }) {
        TextFormatter<U>::Append(out, value, format);
    } else if constexpr (std::is_same_v<U, bool>) {
        AppendBool(out, value);
    } else if constexpr (std::is_same_v<U, char> || std::is_same_v<U, char8_t>) {
        out.push_back(static_cast<char>(value));
    } else if constexpr (IsCharacter<U>) {
        AppendCodePoint(out, static_cast<char32_t>(value));
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
        AppendSigned(out, value, sizeof(U), format);
    } else if constexpr (std::is_integral_v<U>) {
        AppendUnsigned(out, value, sizeof(U), format);
    } else if constexpr (std::is_same_v<U, float>) {
        AppendSingle(out, value, format);
    } else if constexpr (std::is_floating_point_v<U>) {
        AppendDouble(out, static_cast<double>(value), format);
    } else if constexpr (std::is_enum_v<U>) {
        AppendEnum(out, value, format);
    } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
        // A null argument writes nothing.
    } else if constexpr (std::is_array_v<U> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<U>>, char>) {
        const std::string_view text(value, std::extent_v<U>);
        out.append(text.substr(0, text.find('\0')));
    } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
        if (value)
            out.append(value);
    } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
        out.append(std::string_view(value));
    } else if constexpr (IsOptional<U>::value) {
        if (value)
            AppendValue(out, *value, format);
    } else if constexpr (IsTimePoint<U>::value && (IsTimePoint<U>::Utc || IsTimePoint<U>::Local)) {
        using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
        const auto day = std::chrono::floor<std::chrono::days>(value);
        const auto tickOfDay = std::chrono::floor<Ticks>(value - day).count();
        AppendDateTime(out, day.time_since_epoch().count(), tickOfDay,
                       IsTimePoint<U>::Utc ? DateTimeKind::Utc : DateTimeKind::Local, format);
    } else if constexpr (IsDuration<U>::value) {
        using Period = typename U::period;
        if constexpr (std::is_floating_point_v<typename U::rep>)
            AppendTimeSpan(out, ToTicks(static_cast<long double>(value.count()) * Period::num / Period::den), format);
        else
            AppendTimeSpan(out, ToTicks(static_cast<std::int64_t>(value.count()), Period::num, Period::den), format);
    } else if constexpr (std::is_same_v<U, std::exception_ptr>) {
        out.append(::Corvel::ExceptionText(value));
    } else if constexpr (requires { value.ToString(); } || requires { value.ToString(format); }) {
        AppendObject(out, value, format);
    } else if constexpr (std::is_pointer_v<U> || IsSmartPointer<U>::value) {
        if (value)
            AppendValue(out, *value, format);
    } else {
        static_assert(AlwaysFalse<U>, "this type has no text form: give it ToString() or a TextFormatter");
    }
}

template <class T>
void AppendThunk(std::string& out, const void* value, std::string_view format)
{
    AppendValue(out, *static_cast<const T*>(value), format);
}

} // namespace TextInternal

/// True when `Text::Format` accepts values of type T.
template <class T>
concept Formattable = TextInternal::HasTextForm<std::remove_cvref_t<T>>();

template <class T>
[[nodiscard]] FormatArg MakeFormatArg(const T& value) noexcept
{
    return FormatArg{&value, &TextInternal::AppendThunk<T>};
}

class Text
{
public:
    /// The pluggable formatter. The arguments arrive with their own types; a null format throws
    /// `GameFrameworkException` "Format is invalid." before any argument is touched.
    class ITextHelper
    {
    public:
        virtual ~ITextHelper() = default;
        [[nodiscard]] virtual std::string Format(FormatText format, std::span<const FormatArg> args) = 0;
    };

    /// Installs the helper used by every later call on every thread; null uninstalls it. A replaced
    /// helper is kept alive until the process ends, so calls still running on it stay valid.
    static void SetTextHelper(std::shared_ptr<ITextHelper> textHelper);
    [[nodiscard]] static std::shared_ptr<ITextHelper> GetTextHelper();

    /// Fills `format` with 1 to 16 arguments: through the installed helper, or directly when none is.
    /// A null format throws `GameFrameworkException` "Format is invalid."; a format that does not parse
    /// throws `::Corvel::FormatException`.
    template <class... TArgs>
    [[nodiscard]] static std::string Format(FormatText format, const TArgs&... args)
    {
        static_assert(sizeof...(TArgs) >= 1 && sizeof...(TArgs) <= 16, "Format takes 1 to 16 arguments");
        static_assert((Formattable<TArgs> && ...), "an argument has no text form: give it ToString() or a TextFormatter");
        const FormatArg packed[] = {MakeFormatArg(args)...};
        return FormatArgs(format, std::span<const FormatArg>(packed));
    }

    /// `Format` with packed arguments.
    [[nodiscard]] static std::string FormatArgs(FormatText format, std::span<const FormatArg> args);

    /// The composite formatter itself: appends the filled `format` to `builder`. On a format error the
    /// text appended so far stays in `builder`.
    static void AppendFormat(std::string& builder, std::string_view format, std::span<const FormatArg> args);

    /// The wall-clock reading of a UTC time in the local time zone, for "yyyy-MM-dd HH:mm:ss" labels.
    [[nodiscard]] static std::chrono::local_time<std::chrono::system_clock::duration>
    ToLocalTime(std::chrono::system_clock::time_point utc);
};

} // namespace QEL::Utility

/// The engine's vectors: "(x, y)", "(x, y, z)", "(x, y, z, w)", components in "F2" unless a format is given.
template <>
struct QEL::Utility::TextFormatter<::Corvel::Vector2>
{
    static void Append(std::string& out, const ::Corvel::Vector2& v, std::string_view format)
    {
        const float c[] = {v.x, v.y};
        TextInternal::AppendVector(out, c, 2, format);
    }
};
template <>
struct QEL::Utility::TextFormatter<::Corvel::Vector3>
{
    static void Append(std::string& out, const ::Corvel::Vector3& v, std::string_view format)
    {
        const float c[] = {v.x, v.y, v.z};
        TextInternal::AppendVector(out, c, 3, format);
    }
};
template <>
struct QEL::Utility::TextFormatter<::Corvel::Vector4>
{
    static void Append(std::string& out, const ::Corvel::Vector4& v, std::string_view format)
    {
        const float c[] = {v.x, v.y, v.z, v.w};
        TextInternal::AppendVector(out, c, 4, format);
    }
};
template <>
struct QEL::Utility::TextFormatter<::Corvel::Quaternion>
{
    static void Append(std::string& out, const ::Corvel::Quaternion& q, std::string_view format)
    {
        const float c[] = {q.x, q.y, q.z, q.w};
        TextInternal::AppendVector(out, c, 4, format);
    }
};
