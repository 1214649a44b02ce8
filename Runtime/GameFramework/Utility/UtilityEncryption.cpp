/*
 * Combines bytes with a repeating code by exclusive-or. Every overload ends in the in-place range
 * form, which alone checks the arguments and does the work; the others supply a range or a copy.
 */
#include "GameFramework/Utility/UtilityEncryption.h"

#include "GameFramework/Exception/GameFrameworkException.h"

namespace QEL::Utility {

std::vector<std::uint8_t> Encryption::GetQuickXorBytes(std::span<const std::uint8_t> bytes,
                                                       std::span<const std::uint8_t> code)
{
    return GetXorBytes(bytes, 0, QuickEncryptLength, code);
}

void Encryption::GetQuickSelfXorBytes(std::span<std::uint8_t> bytes, std::span<const std::uint8_t> code)
{
    GetSelfXorBytes(bytes, 0, QuickEncryptLength, code);
}

std::vector<std::uint8_t> Encryption::GetXorBytes(std::span<const std::uint8_t> bytes,
                                                  std::span<const std::uint8_t> code)
{
    return GetXorBytes(bytes, 0, static_cast<int>(bytes.size()), code);
}

void Encryption::GetSelfXorBytes(std::span<std::uint8_t> bytes, std::span<const std::uint8_t> code)
{
    GetSelfXorBytes(bytes, 0, static_cast<int>(bytes.size()), code);
}

std::vector<std::uint8_t> Encryption::GetXorBytes(std::span<const std::uint8_t> bytes, int startIndex, int length,
                                                  std::span<const std::uint8_t> code)
{
    // The copy is made before the checks, so the caller's bytes stay unchanged whether or not the
    // call throws.
    std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
    GetSelfXorBytes(copy, startIndex, length, code);
    return copy;
}

void Encryption::GetSelfXorBytes(std::span<std::uint8_t> bytes, int startIndex, int length,
                                 std::span<const std::uint8_t> code)
{
    // An empty code would make the modulo below divide by zero; it is refused even for a length of
    // 0.
    if (code.empty())
        throw GameFrameworkException("Code length is invalid.");
    // Negatives are ruled out before the casts, and the 64-bit sum cannot overflow. With 300
    // bytes, start 200 and length 100 pass, length 101 throws.
    if (startIndex < 0 || length < 0 ||
        static_cast<std::uint64_t>(startIndex) + static_cast<std::uint64_t>(length) > bytes.size())
        throw GameFrameworkException("Start index or length is invalid.");
    const std::size_t codeLength = code.size();
    const std::size_t end = static_cast<std::size_t>(startIndex) + static_cast<std::size_t>(length);
    // With a 4-byte code, index 6 uses code[2], so a range must be restored at the same offsets.
    for (std::size_t i = static_cast<std::size_t>(startIndex); i < end; ++i)
        bytes[i] ^= code[i % codeLength];
}

} // namespace QEL::Utility
