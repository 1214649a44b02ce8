/*
 * Encodes and decodes compact integers and short XOR-masked strings on a stream. The signed
 * integer methods cast to unsigned and share one pair of templates with the unsigned ones, so the
 * bit pattern survives the round trip. The string methods share one masking step, which undoes
 * itself when applied again with the same code. Reading consumes bytes as it goes, so after a
 * failure the stream is not rewound.
 */
#include "GameFramework/DataStruct/BinaryExtension.h"

#include <array>

#include "Config/IO/ByteBuffer.h"
#include "Engine/Core/Exception.h"
#include "Engine/Storage/Stream.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Utility/UtilityText.h"

namespace QEL {

namespace {

std::uint8_t ReadByteOrThrow(Corvel::Stream& reader)
{
    // Kept as an int so that the negative end marker stays distinct from the byte 255.
    const int b = reader.ReadByte();
    if (b < 0)
        throw Corvel::IOException("Unable to read beyond the end of the stream.");
    return static_cast<std::uint8_t>(b);
}

// MaxShift is seven times the longest encoding in bytes: 35 for five bytes, 70 for ten.
template <class T, int MaxShift>
T Read7Bit(Corvel::Stream& reader)
{
    T result = 0;
    int shift = 0;
    std::uint8_t b;
    do {
        // Tested before the read, so the byte past the limit is not consumed.
        if (shift == MaxShift)
            throw GameFrameworkException("7 bit encoded int is invalid.");
        // For AC 02, the first byte gives 44 and the second 2 << 7 = 256, together 300.
        b = ReadByteOrThrow(reader);
        // Bits beyond the type's width are dropped.
        result |= static_cast<T>(static_cast<T>(b & 0x7F) << shift);
        shift += 7;
    } while ((b & 0x80) != 0);
    return result;
}

// T must be unsigned: a negative signed value would fail the loop test at once and be cut to one
// byte. The ten-byte buffer fits 64 bits in groups of seven.
template <class T>
void Write7Bit(Corvel::Stream& writer, T v)
{
    std::array<std::uint8_t, 10> bytes{};
    std::size_t n = 0;
    while (v >= 0x80) {
        bytes[n++] = static_cast<std::uint8_t>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    bytes[n++] = static_cast<std::uint8_t>(v);
    writer.Write(std::span<const std::uint8_t>(bytes.data(), n));
}

void SelfXor(std::span<std::uint8_t> bytes, std::span<const std::uint8_t> code)
{
    if (code.empty())
        throw GameFrameworkException("Code length is invalid.");
    // The code repeats over longer text: with a two-byte code, five bytes use code indexes 0, 1,
    // 0, 1, 0.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] ^= code[i % code.size()];
}

} // namespace

std::int32_t BinaryExtension::Read7BitEncodedInt32(Corvel::Stream& reader)
{
    return static_cast<std::int32_t>(Read7BitEncodedUInt32(reader));
}

void BinaryExtension::Write7BitEncodedInt32(Corvel::Stream& writer, std::int32_t value)
{
    Write7Bit<std::uint32_t>(writer, static_cast<std::uint32_t>(value));
}

std::uint32_t BinaryExtension::Read7BitEncodedUInt32(Corvel::Stream& reader)
{
    return Read7Bit<std::uint32_t, 35>(reader);
}

void BinaryExtension::Write7BitEncodedUInt32(Corvel::Stream& writer, std::uint32_t value)
{
    Write7Bit<std::uint32_t>(writer, value);
}

std::int64_t BinaryExtension::Read7BitEncodedInt64(Corvel::Stream& reader)
{
    return static_cast<std::int64_t>(Read7BitEncodedUInt64(reader));
}

void BinaryExtension::Write7BitEncodedInt64(Corvel::Stream& writer, std::int64_t value)
{
    Write7Bit<std::uint64_t>(writer, static_cast<std::uint64_t>(value));
}

std::uint64_t BinaryExtension::Read7BitEncodedUInt64(Corvel::Stream& reader)
{
    return Read7Bit<std::uint64_t, 70>(reader);
}

void BinaryExtension::Write7BitEncodedUInt64(Corvel::Stream& writer, std::uint64_t value)
{
    Write7Bit<std::uint64_t>(writer, value);
}

void BinaryExtension::WriteEncryptedString(Corvel::Stream& writer, const std::optional<std::string>& value,
                                           std::span<const std::uint8_t> encryptBytes)
{
    // Returns before the code is looked at, so an empty code is accepted here. An empty string
    // reads back as no value.
    if (!value || value->empty()) {
        writer.WriteByte(0);
        return;
    }
    // The length must fit in one byte, and it counts bytes, not characters.
    if (value->size() > 255)
        throw GameFrameworkException(Utility::Text::Format("String '{0}' is too long.", *value));
    std::array<std::uint8_t, 256> buffer{};
    std::copy(value->begin(), value->end(), buffer.begin());
    const std::span<std::uint8_t> bytes(buffer.data(), value->size());
    // Masks a copy, leaving the caller's string unchanged, and does so before the first write, so
    // an invalid code leaves the stream untouched.
    SelfXor(bytes, encryptBytes);
    writer.WriteByte(static_cast<std::uint8_t>(bytes.size()));
    writer.Write(std::span<const std::uint8_t>(bytes));
}

std::optional<std::string> BinaryExtension::ReadEncryptedString(Corvel::Stream& reader,
                                                                std::span<const std::uint8_t> encryptBytes)
{
    const std::uint8_t n = ReadByteOrThrow(reader);
    if (n == 0)
        return std::nullopt;
    std::array<std::uint8_t, 256> buffer{};
    const std::span<std::uint8_t> bytes(buffer.data(), n);
    if (reader.ReadFully(bytes) != n)
        throw Corvel::IOException("Unable to read beyond the end of the stream.");
    // The mask must come off before decoding, since masked bytes need not be valid UTF-8.
    SelfXor(bytes, encryptBytes);
    return Config::IO::DecodeUtf8(bytes);
}

} // namespace QEL
