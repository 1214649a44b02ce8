#pragma once
/// Bit tests and sets. Indices wrap at the width of the shift: modulo 64 for
/// 64-bit values, modulo 32 for 32-bit values and bytes (so byte indices 8 to 31 address no bit).

#include <cstdint>

namespace QEL::Utility {

class Bit
{
public:
    [[nodiscard]] static constexpr bool HasBit(std::int64_t val, int idx) noexcept
    {
        return (static_cast<std::uint64_t>(val) & Mask64(idx)) != 0;
    }
    [[nodiscard]] static constexpr bool HasBit(std::int32_t val, int idx) noexcept
    {
        return (static_cast<std::uint32_t>(val) & Mask32(idx)) != 0;
    }
    static constexpr void SetBit(std::int64_t& val, int idx, bool isSet) noexcept
    {
        auto bits = static_cast<std::uint64_t>(val);
        val = static_cast<std::int64_t>(isSet ? bits | Mask64(idx) : bits & ~Mask64(idx));
    }
    static constexpr void SetBit(std::int32_t& val, int idx, bool isSet) noexcept
    {
        auto bits = static_cast<std::uint32_t>(val);
        val = static_cast<std::int32_t>(isSet ? bits | Mask32(idx) : bits & ~Mask32(idx));
    }

    /// Bit idx of the byte; false for indices 8 to 31.
    [[nodiscard]] static constexpr bool HasBit(std::uint8_t val, std::uint8_t idx) noexcept
    {
        return (val & Mask32(idx)) != 0;
    }
    /// Sets bit idx of the byte (indices 8 to 31 change nothing). There is no clearing form.
    static constexpr void SetBit(std::uint8_t& val, std::uint8_t idx) noexcept { val |= ToByte(idx); }
    /// The byte with only bit idx set; 0 for indices 8 to 31.
    [[nodiscard]] static constexpr std::uint8_t ToByte(std::uint8_t idx) noexcept
    {
        return static_cast<std::uint8_t>(Mask32(idx));
    }

private:
    static constexpr std::uint64_t Mask64(int idx) noexcept { return std::uint64_t{1} << (idx & 63); }
    static constexpr std::uint32_t Mask32(int idx) noexcept { return std::uint32_t{1} << (idx & 31); }
};

} // namespace QEL::Utility
