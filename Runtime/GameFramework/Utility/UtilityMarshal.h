#pragma once
/// Copies plain records to and from bytes through one cached native block, grown in 4096-byte steps
/// and reused by every copy (main thread only; copies run one at a time). The block is freed when the
/// framework's managers shut down.

#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

namespace QEL::Utility {

/// A record that can be copied as its bytes.
template <class T>
concept PlainStructure = std::is_trivially_copyable_v<T> && std::is_default_constructible_v<T>;

class Marshal
{
public:
    static constexpr int BlockSize = 4096;

    /// Size of the cached block in bytes (0 when there is none).
    [[nodiscard]] static int CachedHGlobalSize() noexcept;
    /// Makes the block hold at least `ensureSize` bytes (rounded up to a multiple of 4096). A negative
    /// size throws "Ensure size is invalid."; a failed allocation throws `std::bad_alloc` and leaves no
    /// block.
    static void EnsureCachedHGlobalSize(int ensureSize);
    static void FreeCachedHGlobal() noexcept;

    /// The record's `sizeof(T)` bytes as a new array.
    template <PlainStructure T>
    [[nodiscard]] static std::vector<std::uint8_t> StructureToBytes(const T& structure)
    {
        return StructureToBytes(structure, static_cast<int>(sizeof(T)));
    }
    /// The first `structureSize` bytes of the record as a new array; bytes beyond the record are 0.
    template <PlainStructure T>
    [[nodiscard]] static std::vector<std::uint8_t> StructureToBytes(const T& structure, int structureSize)
    {
        CheckStructureSize(structureSize);
        std::vector<std::uint8_t> result(static_cast<std::size_t>(structureSize));
        CopyOut(&structure, sizeof(T), structureSize, result, 0);
        return result;
    }
    template <PlainStructure T>
    static void StructureToBytes(const T& structure, std::span<std::uint8_t> result)
    {
        StructureToBytes(structure, static_cast<int>(sizeof(T)), result, 0);
    }
    template <PlainStructure T>
    static void StructureToBytes(const T& structure, int structureSize, std::span<std::uint8_t> result)
    {
        StructureToBytes(structure, structureSize, result, 0);
    }
    template <PlainStructure T>
    static void StructureToBytes(const T& structure, std::span<std::uint8_t> result, int startIndex)
    {
        StructureToBytes(structure, static_cast<int>(sizeof(T)), result, startIndex);
    }
    /// Writes `structureSize` bytes into `result` from `startIndex`. Throws "Structure size is
    /// invalid.", "Start index is invalid." or "Result length is not enough.".
    template <PlainStructure T>
    static void StructureToBytes(const T& structure, int structureSize, std::span<std::uint8_t> result, int startIndex)
    {
        CheckStructureSize(structureSize);
        CheckRange(result.size(), structureSize, startIndex, "Result length is not enough.");
        CopyOut(&structure, sizeof(T), structureSize, result, startIndex);
    }

    template <PlainStructure T>
    [[nodiscard]] static T BytesToStructure(std::span<const std::uint8_t> buffer)
    {
        return BytesToStructure<T>(static_cast<int>(sizeof(T)), buffer, 0);
    }
    template <PlainStructure T>
    [[nodiscard]] static T BytesToStructure(std::span<const std::uint8_t> buffer, int startIndex)
    {
        return BytesToStructure<T>(static_cast<int>(sizeof(T)), buffer, startIndex);
    }
    template <PlainStructure T>
    [[nodiscard]] static T BytesToStructure(int structureSize, std::span<const std::uint8_t> buffer)
    {
        return BytesToStructure<T>(structureSize, buffer, 0);
    }
    /// A record read from `structureSize` bytes of `buffer` from `startIndex`; bytes of the record
    /// beyond them are 0. Throws "Structure size is invalid.", "Start index is invalid." or "Buffer
    /// length is not enough.".
    template <PlainStructure T>
    [[nodiscard]] static T BytesToStructure(int structureSize, std::span<const std::uint8_t> buffer, int startIndex)
    {
        CheckStructureSize(structureSize);
        CheckRange(buffer.size(), structureSize, startIndex, "Buffer length is not enough.");
        T structure;
        CopyIn(&structure, sizeof(T), structureSize, buffer, startIndex);
        return structure;
    }

private:
    static void CheckStructureSize(int structureSize);
    static void CheckRange(std::size_t length, int structureSize, int startIndex, const char* shortMessage);
    static void CopyOut(const void* structure, std::size_t plainSize, int structureSize,
                        std::span<std::uint8_t> result, int startIndex);
    static void CopyIn(void* structure, std::size_t plainSize, int structureSize,
                       std::span<const std::uint8_t> buffer, int startIndex);
};

} // namespace QEL::Utility
