/*
 * Converts between pixels and physical lengths, between numbers and little-endian bytes, and
 * between UTF-8 strings and bytes in four encodings. Strings in memory are UTF-8, and both
 * directions of the UTF-8 and UTF-16 encodings work through code points, replacing malformed input
 * with U+FFFD instead of failing. Numbers pass through LittleEndianBytes on the way out and Read
 * on the way in, which reverse the bytes on big-endian machines, so the byte layout is the same on
 * every platform. The length conversions share one DPI value, which must be set before they are
 * used.
 */
#include "GameFramework/Utility/UtilityConverter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "Engine/Core/Exception.h"
#include "GameFramework/Exception/GameFrameworkException.h"

namespace QEL::Utility {

namespace {

// Zero means not set yet; CheckDpi refuses it.
float s_ScreenDpi = 0.0f;

constexpr char32_t Replacement = 0xFFFD;

// Calls `out(codePoint)` for each character of UTF-8 input; each maximal malformed subsequence
// becomes one U+FFFD.
template <class Out>
void DecodeUtf8(const std::uint8_t* p, std::size_t n, Out&& out)
{
    // For E2 82 AC the lead byte gives 2, the next byte makes it 0x82 and the last makes it
    // 0x20AC.
    std::size_t i = 0;
    while (i < n) {
        std::uint8_t b = p[i];
        if (b < 0x80) {
            out(static_cast<char32_t>(b));
            ++i;
            continue;
        }
        int need = 0;
        char32_t cp = 0;
        // Allowed range of the next continuation byte. Some lead bytes narrow it for the first
        // continuation byte only.
        std::uint8_t lo = 0x80, hi = 0xBF;
        // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            cp = b & 0x0F;
            // After E0, a byte below A0 would encode a value that fits in two bytes; after ED, a
            // byte above 9F would encode a UTF-16 surrogate. Both are malformed.
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            cp = b & 0x07;
            // After F0, a byte below 90 would be an overlong form; after F4, a byte above 8F would
            // exceed U+10FFFF.
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        } else {
            // A stray continuation byte or an impossible lead byte is replaced on its own, and
            // decoding resumes at the next byte.
            out(Replacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < need; ++k, ++j) {
            if (j >= n || p[j] < lo || p[j] > hi) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (p[j] & 0x3F);
            // From the second continuation byte on, the full range 80 to BF applies again.
            lo = 0x80;
            hi = 0xBF;
        }
        out(ok ? cp : Replacement);
        // On failure j stands at the offending byte, which has not been consumed. So E2 82 41
        // gives one U+FFFD for the first two bytes, and 41 is then read as "A".
        i = j;
    }
}

// Writes the shortest form for the value: 0x20AC becomes E2 82 AC. Surrogates and values above
// U+10FFFF are not checked here; the callers replace or combine them beforehand.
void AppendUtf8(std::string& s, char32_t cp)
{
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

const std::uint8_t* Bytes(std::string_view text)
{
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

class Utf8Encoding final : public Encoding
{
public:
    const char* WebName() const noexcept override { return "utf-8"; }
    // Decodes and encodes again rather than copying, so the result is well-formed UTF-8 even when
    // the text is not. It can be longer than the input, since one bad byte becomes the three bytes
    // of U+FFFD.
    std::vector<std::uint8_t> GetBytes(std::string_view text) const override
    {
        std::string clean;
        clean.reserve(text.size());
        DecodeUtf8(Bytes(text), text.size(), [&](char32_t cp) { AppendUtf8(clean, cp); });
        return std::vector<std::uint8_t>(clean.begin(), clean.end());
    }
    std::string GetString(std::span<const std::uint8_t> bytes) const override
    {
        std::string s;
        s.reserve(bytes.size());
        DecodeUtf8(bytes.data(), bytes.size(), [&](char32_t cp) { AppendUtf8(s, cp); });
        return s;
    }
};

class Utf16Encoding final : public Encoding
{
public:
    explicit Utf16Encoding(bool bigEndian) : m_BigEndian(bigEndian) {}
    const char* WebName() const noexcept override { return m_BigEndian ? "utf-16BE" : "utf-16"; }
    std::vector<std::uint8_t> GetBytes(std::string_view text) const override
    {
        std::vector<std::uint8_t> out;
        // Enough for any input: each UTF-8 byte yields at most one 16-bit unit, and a four-byte
        // character yields two.
        out.reserve(text.size() * 2);
        // Appends one 16-bit unit in the chosen byte order; a is the low byte and b the high byte.
        auto unit = [&](char32_t u) {
            auto a = static_cast<std::uint8_t>(u & 0xFF), b = static_cast<std::uint8_t>((u >> 8) & 0xFF);
            out.push_back(m_BigEndian ? b : a);
            out.push_back(m_BigEndian ? a : b);
        };
        DecodeUtf8(Bytes(text), text.size(), [&](char32_t cp) {
            if (cp >= 0x10000) {
                // Characters beyond 16 bits become a surrogate pair. For U+1F600 the remainder is
                // 0xF600, whose upper bits 0x3D give D83D and whose lower ten bits 0x200 give
                // DE00.
                cp -= 0x10000;
                unit(0xD800 + (cp >> 10));
                unit(0xDC00 + (cp & 0x3FF));
            } else {
                unit(cp);
            }
        });
        return out;
    }
    std::string GetString(std::span<const std::uint8_t> bytes) const override
    {
        std::string s;
        s.reserve(bytes.size());
        // An odd last byte is not part of any unit; it is handled after the loop.
        std::size_t units = bytes.size() / 2;
        auto unitAt = [&](std::size_t i) -> char32_t {
            std::uint8_t a = bytes[2 * i], b = bytes[2 * i + 1];
            return m_BigEndian ? (char32_t(a) << 8 | b) : (char32_t(b) << 8 | a);
        };
        for (std::size_t i = 0; i < units; ++i) {
            char32_t u = unitAt(i);
            // The bound on i + 1 keeps a high surrogate in the last unit from reading past the
            // end.
            if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
                char32_t v = unitAt(i + 1);
                if (v >= 0xDC00 && v <= 0xDFFF) {
                    // Reverses the split made in GetBytes: D83D and DE00 give 0x10000 + 0xF400 +
                    // 0x200, which is U+1F600.
                    AppendUtf8(s, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                    // Skips the low half, which would otherwise be read again as a lone surrogate.
                    ++i;
                    continue;
                }
            }
            // A surrogate without its partner becomes U+FFFD, as UTF-8 cannot carry it. The unit
            // after it is not consumed and is decoded in the next round.
            AppendUtf8(s, (u >= 0xD800 && u <= 0xDFFF) ? Replacement : u);
        }
        if (bytes.size() % 2 != 0)
            AppendUtf8(s, Replacement);
        return s;
    }

private:
    bool m_BigEndian;
};

class AsciiEncoding final : public Encoding
{
public:
    const char* WebName() const noexcept override { return "us-ascii"; }
    // Works by character, not by byte: a two-byte "é" gives a single '?', and so does each
    // malformed sequence, because U+FFFD lies outside ASCII.
    std::vector<std::uint8_t> GetBytes(std::string_view text) const override
    {
        std::vector<std::uint8_t> out;
        out.reserve(text.size());
        DecodeUtf8(Bytes(text), text.size(),
                   [&](char32_t cp) { out.push_back(cp < 0x80 ? static_cast<std::uint8_t>(cp) : '?'); });
        return out;
    }
    std::string GetString(std::span<const std::uint8_t> bytes) const override
    {
        // Starts out as all question marks, so bytes of 0x80 and above need no handling in the
        // loop and the length equals the input's.
        std::string s(bytes.size(), '?');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] < 0x80)
                s[i] = static_cast<char>(bytes[i]);
        return s;
    }
};

// Returns its argument so that callers can check and use the encoding in one expression.
const Encoding* RequireEncoding(const Encoding* encoding)
{
    if (encoding == nullptr)
        throw GameFrameworkException("Encoding is invalid.");
    return encoding;
}

// Keeps the conversions from dividing by zero or scaling by a negative density.
void CheckDpi()
{
    if (s_ScreenDpi <= 0.0f)
        throw GameFrameworkException("You must set screen DPI first.");
}

// The value's bytes with the lowest first, on any machine: a 32-bit 1 gives 01 00 00 00.
template <class T>
std::array<std::uint8_t, sizeof(T)> LittleEndianBytes(T value)
{
    auto bytes = std::bit_cast<std::array<std::uint8_t, sizeof(T)>>(value);
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

template <class T>
std::vector<std::uint8_t> NewBytes(T value)
{
    auto bytes = LittleEndianBytes(value);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Inverse of LittleEndianBytes. A start outside the data and a start with too few bytes after it
// raise different exceptions: with 4 bytes and a 32-bit read, index 4 raises the first and index 2
// the second. An empty span raises the first for any index.
template <class T>
T Read(std::span<const std::uint8_t> value, int startIndex)
{
    if (startIndex < 0 || static_cast<std::size_t>(startIndex) >= value.size())
        throw ::Corvel::ArgumentOutOfRangeException(
            "startIndex", "Index was out of range. Must be non-negative and less than the size of the collection.");
    if (value.size() - static_cast<std::size_t>(startIndex) < sizeof(T))
        throw ::Corvel::ArgumentException("Destination array is not long enough to copy all the items in the "
                                        "collection. Check array index and length.",
                                        "value");
    std::array<std::uint8_t, sizeof(T)> bytes;
    // Copied rather than read through a cast pointer, because startIndex need not be aligned for
    // T.
    std::memcpy(bytes.data(), value.data() + startIndex, sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(bytes.begin(), bytes.end());
    return std::bit_cast<T>(bytes);
}

// Comparing startIndex with size first keeps the subtraction from wrapping. A start equal to size
// is accepted when length is 0.
void CheckRange(std::size_t size, int startIndex, int length)
{
    if (startIndex < 0)
        throw ::Corvel::ArgumentOutOfRangeException("index", "Non-negative number required.");
    if (length < 0)
        throw ::Corvel::ArgumentOutOfRangeException("count", "Non-negative number required.");
    if (static_cast<std::size_t>(startIndex) > size ||
        size - static_cast<std::size_t>(startIndex) < static_cast<std::size_t>(length))
        throw ::Corvel::ArgumentOutOfRangeException("bytes", "Index and count must refer to a location within the buffer.");
}

} // namespace

const Encoding* Encoding::UTF8() noexcept
{
    // One instance per encoding, created on first use. Callers receive a pointer they do not own,
    // and it may be compared to identify the encoding.
    static const Utf8Encoding encoding;
    return &encoding;
}

const Encoding* Encoding::Unicode() noexcept
{
    static const Utf16Encoding encoding(false);
    return &encoding;
}

const Encoding* Encoding::BigEndianUnicode() noexcept
{
    static const Utf16Encoding encoding(true);
    return &encoding;
}

const Encoding* Encoding::ASCII() noexcept
{
    static const AsciiEncoding encoding;
    return &encoding;
}

float Converter::GetScreenDpi() noexcept
{
    return s_ScreenDpi;
}

void Converter::SetScreenDpi(float value) noexcept
{
    s_ScreenDpi = value;
}

float Converter::GetCentimetersFromPixels(float pixels)
{
    CheckDpi();
    return pixels * InchesToCentimeters / s_ScreenDpi;
}

float Converter::GetPixelsFromCentimeters(float centimeters)
{
    CheckDpi();
    // The literal differs from CentimetersToInches in its last digit, and so in the float it makes.
    return centimeters * 0.39370078f * s_ScreenDpi;
}

float Converter::GetInchesFromPixels(float pixels)
{
    CheckDpi();
    // At 160 DPI, 320 pixels are 2 inches; GetPixelsFromInches reverses this.
    return pixels / s_ScreenDpi;
}

float Converter::GetPixelsFromInches(float inches)
{
    CheckDpi();
    return s_ScreenDpi * inches;
}

// Checks the whole range before copying, so a failed call leaves the buffer untouched. For 4 bytes
// and a buffer of 6, the last valid start is 2; at 3 only 3 bytes remain and the call throws.
void Converter::Write(const std::uint8_t* littleEndian, int size, std::span<std::uint8_t> buffer, int startIndex)
{
    if (startIndex < 0 || buffer.size() < static_cast<std::size_t>(startIndex) ||
        buffer.size() - static_cast<std::size_t>(startIndex) < static_cast<std::size_t>(size))
        throw GameFrameworkException("Start index is invalid.");
    std::memcpy(buffer.data() + startIndex, littleEndian, static_cast<std::size_t>(size));
}

// Defines both forms of GetBytes for one number type, the one that returns a new vector and the
// one that writes into a caller's buffer, so the two cannot differ in byte order.
#define QEL_CONVERTER_NUMBER(T)                                                                \
    std::vector<std::uint8_t> Converter::GetBytes(T value) { return NewBytes(value); }          \
    void Converter::GetBytes(T value, std::span<std::uint8_t> buffer, int startIndex)           \
    {                                                                                           \
        auto bytes = LittleEndianBytes(value);                                                  \
        Write(bytes.data(), static_cast<int>(bytes.size()), buffer, startIndex);                \
    }

QEL_CONVERTER_NUMBER(char16_t)
QEL_CONVERTER_NUMBER(std::int16_t)
QEL_CONVERTER_NUMBER(std::uint16_t)
QEL_CONVERTER_NUMBER(std::int32_t)
QEL_CONVERTER_NUMBER(std::uint32_t)
QEL_CONVERTER_NUMBER(std::int64_t)
QEL_CONVERTER_NUMBER(std::uint64_t)
QEL_CONVERTER_NUMBER(float)
QEL_CONVERTER_NUMBER(double)

#undef QEL_CONVERTER_NUMBER

bool Converter::GetBoolean(std::span<const std::uint8_t> value, int startIndex)
{
    // Any nonzero byte counts as true, not just 1.
    return Read<std::uint8_t>(value, startIndex) != 0;
}

char16_t Converter::GetChar(std::span<const std::uint8_t> value, int startIndex)
{
    return Read<char16_t>(value, startIndex);
}

std::int16_t Converter::GetInt16(std::span<const std::uint8_t> value, int startIndex)
{
    return Read<std::int16_t>(value, startIndex);
}

std::uint16_t Converter::GetUInt16(std::span<const std::uint8_t> value, int startIndex)
{
    return Read<std::uint16_t>(value, startIndex);
}

std::int32_t Converter::GetInt32(std::span<const std::uint8_t> value, int startIndex)
{
    return Read<std::int32_t>(value, startIndex);
}

std::uint32_t Converter::GetUInt32(std::span<const std::uint8_t> value, int startIndex)
{
    return Read<std::uint32_t>(value, startIndex);
}

std::int64_t Converter::GetInt64(std::span<const std::uint8_t> value, int startIndex)
{
    return Read<std::int64_t>(value, startIndex);
}

std::uint64_t Converter::GetUInt64(std::span<const std::uint8_t> value, int startIndex)
{
    return Read<std::uint64_t>(value, startIndex);
}

float Converter::GetSingle(std::span<const std::uint8_t> value, int startIndex)
{
    return Read<float>(value, startIndex);
}

double Converter::GetDouble(std::span<const std::uint8_t> value, int startIndex)
{
    return Read<double>(value, startIndex);
}

std::vector<std::uint8_t> Converter::GetBytes(std::string_view value)
{
    return Encoding::UTF8()->GetBytes(value);
}

std::vector<std::uint8_t> Converter::GetBytes(std::string_view value, const Encoding* encoding)
{
    return RequireEncoding(encoding)->GetBytes(value);
}

int Converter::GetBytes(std::string_view value, std::span<std::uint8_t> buffer, int startIndex)
{
    return GetBytes(value, Encoding::UTF8(), buffer, startIndex);
}

int Converter::GetBytes(std::string_view value, const Encoding* encoding, std::span<std::uint8_t> buffer,
                        int startIndex)
{
    // Encoded before the buffer is checked, since the space needed is known only afterwards. A
    // null encoding is therefore reported ahead of a bad start index.
    std::vector<std::uint8_t> bytes = RequireEncoding(encoding)->GetBytes(value);
    if (startIndex < 0 || static_cast<std::size_t>(startIndex) > buffer.size())
        throw ::Corvel::ArgumentOutOfRangeException("byteIndex", "Index was out of range. Must be non-negative and "
                                                               "less than or equal to the size of the collection.");
    // The start was checked above, so this subtraction cannot wrap. Nothing has been written yet
    // when this throws.
    if (buffer.size() - static_cast<std::size_t>(startIndex) < bytes.size())
        throw ::Corvel::ArgumentException("The output byte buffer is too small to contain the encoded data.", "bytes");
    // An empty buffer may have a null data pointer, which memcpy does not permit even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(buffer.data() + startIndex, bytes.data(), bytes.size());
    // The number of bytes written, so a caller can advance its start index by it.
    return static_cast<int>(bytes.size());
}

std::string Converter::GetString(std::span<const std::uint8_t> value)
{
    return Encoding::UTF8()->GetString(value);
}

std::string Converter::GetString(std::span<const std::uint8_t> value, const Encoding* encoding)
{
    return RequireEncoding(encoding)->GetString(value);
}

std::string Converter::GetString(std::span<const std::uint8_t> value, int startIndex, int length)
{
    return GetString(value, startIndex, length, Encoding::UTF8());
}

std::string Converter::GetString(std::span<const std::uint8_t> value, int startIndex, int length,
                                 const Encoding* encoding)
{
    RequireEncoding(encoding);
    // Must come before subspan, whose behaviour is undefined for a range outside the span.
    CheckRange(value.size(), startIndex, length);
    // The range counts bytes, not characters, so with UTF-8 a range that cuts through a character
    // yields U+FFFD at the cut.
    return encoding->GetString(value.subspan(static_cast<std::size_t>(startIndex), static_cast<std::size_t>(length)));
}

} // namespace QEL::Utility
