/*
 * Allocates a zero-filled block of count × stride bytes once both numbers have passed their
 * checks.
 */
#include "Engine/Render/ComputeBuffer.h"

#include "Engine/Core/Exception.h"

namespace Corvel {

ComputeBuffer::ComputeBuffer(int count, int stride) : m_Count(count), m_Stride(stride)
{
    constexpr std::int64_t maxBytes = std::int64_t{1} << 31;
    // The product is taken in 64 bits: 65536 x 65536 would overflow an `int` before it could be
    // compared.
    if (count < 1 || stride < 1 || std::int64_t{count} * stride > maxBytes)
        throw ArgumentException("A compute buffer needs a positive count and stride of at most 2 GiB in all, not " +
                                    std::to_string(count) + " x " + std::to_string(stride) + " bytes.",
                                count < 1 ? "count" : "stride");
    m_Data.assign(static_cast<std::size_t>(count) * static_cast<std::size_t>(stride), 0);
}

} // namespace Corvel
