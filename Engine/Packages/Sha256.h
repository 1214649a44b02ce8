#pragma once
/// Streaming SHA-256 (OpenSSL) and its hexadecimal form.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Corvel {

class Sha256
{
public:
    using Digest = std::array<std::uint8_t, 32>;

    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    /// Starts a new digest.
    void Reset();
    void Update(std::span<const std::uint8_t> bytes);
    /// The digest of everything since the last reset; the object must be reset before it is used again.
    [[nodiscard]] Digest Final();

    /// 64 lower-case hexadecimal digits.
    [[nodiscard]] static std::string ToHex(const Digest& digest);
    /// The digest written as 64 hexadecimal digits (either case), or nothing for any other text.
    [[nodiscard]] static std::optional<Digest> ParseHex(std::string_view hex);

private:
    void* m_Context;
};

} // namespace Corvel
