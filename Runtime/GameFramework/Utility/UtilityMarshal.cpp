/*
 * Moves records to and from bytes by way of one static block that grows on demand and is kept
 * between calls. The header's templates check size and range first, and `CopyOut` and `CopyIn`
 * rely on that. Both overwrite the block, so two copies must not overlap.
 */
#include "GameFramework/Utility/UtilityMarshal.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

#include "GameFramework/Exception/GameFrameworkException.h"

namespace QEL::Utility {

namespace {

// Changes together with the size below: a null pointer goes with size 0.
std::uint8_t* s_CachedHGlobalPtr = nullptr;
int s_CachedHGlobalSize = 0;

// The block, grown to hold both the record and the copied bytes.
std::uint8_t* EnsureBlock(std::size_t plainSize, int structureSize)
{
    // The whole record passes through the block even when fewer bytes are wanted: a 12-byte record
    // with `structureSize` 20 needs 20, with 4 it needs 12.
    std::size_t need = std::max(plainSize, static_cast<std::size_t>(structureSize));
    if (need > static_cast<std::size_t>(INT_MAX))
        throw std::bad_alloc();
    Marshal::EnsureCachedHGlobalSize(static_cast<int>(need));
    return s_CachedHGlobalPtr;
}

} // namespace

int Marshal::CachedHGlobalSize() noexcept
{
    return s_CachedHGlobalSize;
}

void Marshal::EnsureCachedHGlobalSize(int ensureSize)
{
    if (ensureSize < 0)
        throw GameFrameworkException("Ensure size is invalid.");
    // The null test matters for a request of 0, which a missing block of size 0 would otherwise
    // satisfy.
    if (s_CachedHGlobalPtr != nullptr && s_CachedHGlobalSize >= ensureSize)
        return;
    // Old contents are not carried over, since each copy fills the block anew. Freeing first also
    // means a failed allocation leaves no block.
    FreeCachedHGlobal();
    // Rounded in 64 bits: sizes near the 32-bit limit have no multiple of 4096 that fits the size.
    std::int64_t rounded = (static_cast<std::int64_t>(ensureSize) + BlockSize - 1) / BlockSize * BlockSize;
    // 4096 stays 4096 and 4097 becomes 8192, but 2147483647 becomes 2147483648, one more than an
    // `int` holds.
    if (rounded > INT_MAX)
        throw std::bad_alloc();
    // At least one byte, because `calloc` may return null for zero, which would look like a
    // failure.
    auto* block = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(std::max<std::int64_t>(rounded, 1)), 1));
    if (block == nullptr)
        throw std::bad_alloc();
    s_CachedHGlobalPtr = block;
    s_CachedHGlobalSize = static_cast<int>(rounded);
}

void Marshal::FreeCachedHGlobal() noexcept
{
    if (s_CachedHGlobalPtr != nullptr) {
        std::free(s_CachedHGlobalPtr);
        s_CachedHGlobalPtr = nullptr;
        s_CachedHGlobalSize = 0;
    }
}

void Marshal::CheckStructureSize(int structureSize)
{
    // Has to run before the size is cast to an unsigned type, where a negative value would turn
    // huge.
    if (structureSize < 0)
        throw GameFrameworkException("Structure size is invalid.");
}

void Marshal::CheckRange(std::size_t length, int structureSize, int startIndex, const char* shortMessage)
{
    if (startIndex < 0)
        throw GameFrameworkException("Start index is invalid.");
    // Added in 64 bits so the sum cannot overflow. With length 16 and size 4, start 12 passes and
    // 13 throws.
    if (static_cast<std::uint64_t>(startIndex) + static_cast<std::uint64_t>(structureSize) > length)
        throw GameFrameworkException(shortMessage);
}

void Marshal::CopyOut(const void* structure, std::size_t plainSize, int structureSize, std::span<std::uint8_t> result,
                      int startIndex)
{
    std::uint8_t* block = EnsureBlock(plainSize, structureSize);
    // Bytes past the record are zero, never left over from an earlier copy.
    std::memcpy(block, structure, plainSize);
    // The guard also keeps the unsigned subtraction from wrapping when fewer bytes than the record
    // are wanted.
    if (static_cast<std::size_t>(structureSize) > plainSize)
        std::memset(block + plainSize, 0, static_cast<std::size_t>(structureSize) - plainSize);
    if (structureSize > 0)
        std::memcpy(result.data() + startIndex, block, static_cast<std::size_t>(structureSize));
}

void Marshal::CopyIn(void* structure, std::size_t plainSize, int structureSize, std::span<const std::uint8_t> buffer,
                     int startIndex)
{
    std::uint8_t* block = EnsureBlock(plainSize, structureSize);
    // A short copy leaves the rest of the record zero, never bytes of an earlier copy.
    std::memset(block, 0, plainSize);
    // Bytes past the record's end land in the block and are ignored. Size 0 skips the call, as an
    // empty span may have a null pointer.
    if (structureSize > 0)
        std::memcpy(block, buffer.data() + startIndex, static_cast<std::size_t>(structureSize));
    std::memcpy(structure, block, plainSize);
}

} // namespace QEL::Utility
