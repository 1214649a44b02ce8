#pragma once
/// Screen-density unit conversion, little-endian number conversion and text encoding.

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace QEL::Utility {

/// A text encoding. Framework strings hold UTF-8; decoding replaces malformed input with U+FFFD
/// (or '?' for ASCII), encoding replaces what the target cannot hold.
class Encoding
{
public:
    virtual ~Encoding() = default;
    [[nodiscard]] virtual const char* WebName() const noexcept = 0;
    [[nodiscard]] virtual std::vector<std::uint8_t> GetBytes(std::string_view text) const = 0;
    [[nodiscard]] virtual std::string GetString(std::span<const std::uint8_t> bytes) const = 0;

    /// UTF-8 without byte-order mark.
    [[nodiscard]] static const Encoding* UTF8() noexcept;
    /// UTF-16, little-endian.
    [[nodiscard]] static const Encoding* Unicode() noexcept;
    /// UTF-16, big-endian.
    [[nodiscard]] static const Encoding* BigEndianUnicode() noexcept;
    /// 7-bit ASCII; other characters become '?'.
    [[nodiscard]] static const Encoding* ASCII() noexcept;
};

class Converter
{
public:
    static constexpr float InchesToCentimeters = 2.54f;
    static constexpr float CentimetersToInches = 0.3937008f;

    /// Pixels per inch of the screen; 0 until set (the root module sets it).
    [[nodiscard]] static float GetScreenDpi() noexcept;
    static void SetScreenDpi(float value) noexcept;

    /// Always true: the byte forms below are little-endian on every host.
    [[nodiscard]] static constexpr bool IsLittleEndian() noexcept { return true; }

    /// The four conversions throw "You must set screen DPI first." while the DPI is 0 or less.
    [[nodiscard]] static float GetCentimetersFromPixels(float pixels);
    [[nodiscard]] static float GetPixelsFromCentimeters(float centimeters);
    [[nodiscard]] static float GetInchesFromPixels(float pixels);
    [[nodiscard]] static float GetPixelsFromInches(float inches);

    // Little-endian bytes of a value: a new array, or written into `buffer` at `startIndex`. A start
    // index below 0 or too few bytes after it throw "Start index is invalid.".
    template <std::same_as<bool> B>
    [[nodiscard]] static std::vector<std::uint8_t> GetBytes(B value)
    {
        return {static_cast<std::uint8_t>(value ? 1 : 0)};
    }
    template <std::same_as<bool> B>
    static void GetBytes(B value, std::span<std::uint8_t> buffer, int startIndex = 0)
    {
        std::uint8_t byte = value ? 1 : 0;
        Write(&byte, 1, buffer, startIndex);
    }
    [[nodiscard]] static std::vector<std::uint8_t> GetBytes(char16_t value);
    static void GetBytes(char16_t value, std::span<std::uint8_t> buffer, int startIndex = 0);
    [[nodiscard]] static std::vector<std::uint8_t> GetBytes(std::int16_t value);
    static void GetBytes(std::int16_t value, std::span<std::uint8_t> buffer, int startIndex = 0);
    [[nodiscard]] static std::vector<std::uint8_t> GetBytes(std::uint16_t value);
    static void GetBytes(std::uint16_t value, std::span<std::uint8_t> buffer, int startIndex = 0);
    [[nodiscard]] static std::vector<std::uint8_t> GetBytes(std::int32_t value);
    static void GetBytes(std::int32_t value, std::span<std::uint8_t> buffer, int startIndex = 0);
    [[nodiscard]] static std::vector<std::uint8_t> GetBytes(std::uint32_t value);
    static void GetBytes(std::uint32_t value, std::span<std::uint8_t> buffer, int startIndex = 0);
    [[nodiscard]] static std::vector<std::uint8_t> GetBytes(std::int64_t value);
    static void GetBytes(std::int64_t value, std::span<std::uint8_t> buffer, int startIndex = 0);
    [[nodiscard]] static std::vector<std::uint8_t> GetBytes(std::uint64_t value);
    static void GetBytes(std::uint64_t value, std::span<std::uint8_t> buffer, int startIndex = 0);
    /// The IEEE 754 bits.
    [[nodiscard]] static std::vector<std::uint8_t> GetBytes(float value);
    static void GetBytes(float value, std::span<std::uint8_t> buffer, int startIndex = 0);
    [[nodiscard]] static std::vector<std::uint8_t> GetBytes(double value);
    static void GetBytes(double value, std::span<std::uint8_t> buffer, int startIndex = 0);

    // Little-endian readers. A start index outside the array throws `ArgumentOutOfRangeException`, too
    // few bytes after it `ArgumentException`.
    /// True for any non-zero byte.
    [[nodiscard]] static bool GetBoolean(std::span<const std::uint8_t> value, int startIndex = 0);
    [[nodiscard]] static char16_t GetChar(std::span<const std::uint8_t> value, int startIndex = 0);
    [[nodiscard]] static std::int16_t GetInt16(std::span<const std::uint8_t> value, int startIndex = 0);
    [[nodiscard]] static std::uint16_t GetUInt16(std::span<const std::uint8_t> value, int startIndex = 0);
    [[nodiscard]] static std::int32_t GetInt32(std::span<const std::uint8_t> value, int startIndex = 0);
    [[nodiscard]] static std::uint32_t GetUInt32(std::span<const std::uint8_t> value, int startIndex = 0);
    [[nodiscard]] static std::int64_t GetInt64(std::span<const std::uint8_t> value, int startIndex = 0);
    [[nodiscard]] static std::uint64_t GetUInt64(std::span<const std::uint8_t> value, int startIndex = 0);
    [[nodiscard]] static float GetSingle(std::span<const std::uint8_t> value, int startIndex = 0);
    [[nodiscard]] static double GetDouble(std::span<const std::uint8_t> value, int startIndex = 0);

    // Text. A null encoding throws "Encoding is invalid."; UTF-8 when none is given.
    [[nodiscard]] static std::vector<std::uint8_t> GetBytes(std::string_view value);
    [[nodiscard]] static std::vector<std::uint8_t> GetBytes(std::string_view value, const Encoding* encoding);
    /// Encodes into `buffer` from `startIndex`; returns the number of bytes written. A buffer too
    /// small throws `ArgumentException`, a start index outside it `ArgumentOutOfRangeException`.
    static int GetBytes(std::string_view value, std::span<std::uint8_t> buffer, int startIndex = 0);
    static int GetBytes(std::string_view value, const Encoding* encoding, std::span<std::uint8_t> buffer,
                        int startIndex = 0);
    [[nodiscard]] static std::string GetString(std::span<const std::uint8_t> value);
    [[nodiscard]] static std::string GetString(std::span<const std::uint8_t> value, const Encoding* encoding);
    /// Decodes `length` bytes from `startIndex`; a range outside the array throws
    /// `ArgumentOutOfRangeException`.
    [[nodiscard]] static std::string GetString(std::span<const std::uint8_t> value, int startIndex, int length);
    [[nodiscard]] static std::string GetString(std::span<const std::uint8_t> value, int startIndex, int length,
                                               const Encoding* encoding);

private:
    static void Write(const std::uint8_t* littleEndian, int size, std::span<std::uint8_t> buffer, int startIndex);
};

} // namespace QEL::Utility
