#pragma once
/// SHA-256 digests (OpenSSL), of bytes and of streams.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace Corvel {

class Stream;

class Sha256
{
public:
    using Digest = std::array<std::uint8_t, 32>;

    [[nodiscard]] static Digest Compute(std::span<const std::uint8_t> bytes);
    /// The digest of everything read from the stream's position to its end.
    [[nodiscard]] static Digest Compute(Stream& stream);
    /// The digest as 64 lower-case hex digits.
    [[nodiscard]] static std::string ToHex(const Digest& digest);
};

} // namespace Corvel
