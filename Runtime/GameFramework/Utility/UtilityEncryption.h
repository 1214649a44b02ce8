#pragma once
/// Repeating-code exclusive-or scrambling. This is obfuscation, not encryption: anyone with the bytes
/// and a guess of the code length recovers the data. The code always comes from the caller.

#include <cstdint>
#include <span>
#include <vector>

namespace QEL::Utility {

class Encryption
{
public:
    /// Bytes combined by the quick forms.
    static constexpr int QuickEncryptLength = 220;

    /// A copy whose first 220 bytes are combined with the code (shorter arrays throw "Start index or
    /// length is invalid.").
    [[nodiscard]] static std::vector<std::uint8_t> GetQuickXorBytes(std::span<const std::uint8_t> bytes,
                                                                   std::span<const std::uint8_t> code);
    /// The quick form in place.
    static void GetQuickSelfXorBytes(std::span<std::uint8_t> bytes, std::span<const std::uint8_t> code);
    /// A copy with every byte combined.
    [[nodiscard]] static std::vector<std::uint8_t> GetXorBytes(std::span<const std::uint8_t> bytes,
                                                              std::span<const std::uint8_t> code);
    static void GetSelfXorBytes(std::span<std::uint8_t> bytes, std::span<const std::uint8_t> code);
    /// A copy of the whole array with `length` bytes from `startIndex` combined.
    [[nodiscard]] static std::vector<std::uint8_t> GetXorBytes(std::span<const std::uint8_t> bytes, int startIndex,
                                                              int length, std::span<const std::uint8_t> code);
    /// bytes[i] ^= code[i % code length] for i in [startIndex, startIndex + length): the code position
    /// follows the absolute index. Applying it twice restores the data. An empty code throws "Code
    /// length is invalid."; a range outside the array "Start index or length is invalid.".
    static void GetSelfXorBytes(std::span<std::uint8_t> bytes, int startIndex, int length,
                                std::span<const std::uint8_t> code);
};

} // namespace QEL::Utility
