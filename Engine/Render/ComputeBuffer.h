#pragma once
/// A buffer of structured data handed to shaders: `count` elements of `stride` bytes, in CPU memory.

#include <cstdint>
#include <span>
#include <vector>

namespace Corvel {

class ComputeBuffer
{
public:
    /// Throws `ArgumentException` unless count and stride are positive (and the size fits in memory).
    ComputeBuffer(int count, int stride);

    [[nodiscard]] int GetCount() const noexcept { return m_Count; }
    /// Bytes per element.
    [[nodiscard]] int GetStride() const noexcept { return m_Stride; }
    /// The elements' bytes (count × stride of them).
    [[nodiscard]] std::span<std::uint8_t> Data() noexcept { return m_Data; }
    [[nodiscard]] std::span<const std::uint8_t> Data() const noexcept { return m_Data; }

private:
    int m_Count;
    int m_Stride;
    std::vector<std::uint8_t> m_Data;
};

} // namespace Corvel
