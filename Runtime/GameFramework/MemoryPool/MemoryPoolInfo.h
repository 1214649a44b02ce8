/*
 * Carries one class's pool counters as plain values, so they can be read without going back to the
 * pool. The constructor stores what it is given, the accessors hand it back, and with no setters
 * later pool activity does not show in an existing instance.
 */
#pragma once

#include <cstdint>

namespace Corvel {
// A forward declaration is enough because the class is only held and returned by pointer; code
// that dereferences `Type()` needs the full definition.
class Type;
}

namespace QEL {

/// A snapshot of one class's collection in `MemoryPool`.
class MemoryPoolInfo
{
public:
    MemoryPoolInfo() = default;
    // The numbers are stored as passed, with no check that they agree with each other.
    MemoryPoolInfo(const Corvel::Type* type, std::int32_t unusedMemoryCount, std::int32_t usingMemoryCount,
                   std::int32_t acquireMemoryCount, std::int32_t releaseMemoryCount, std::int32_t addMemoryCount,
                   std::int32_t removeMemoryCount) noexcept
        : m_Type(type), m_UnusedMemoryCount(unusedMemoryCount), m_UsingMemoryCount(usingMemoryCount),
          m_AcquireMemoryCount(acquireMemoryCount), m_ReleaseMemoryCount(releaseMemoryCount),
          m_AddMemoryCount(addMemoryCount), m_RemoveMemoryCount(removeMemoryCount)
    {
    }

    // Null on a default-constructed instance, so test it before dereferencing.
    [[nodiscard]] const Corvel::Type* Type() const noexcept { return m_Type; }
    /// Idle objects in the queue.
    [[nodiscard]] std::int32_t UnusedMemoryCount() const noexcept { return m_UnusedMemoryCount; }
    /// Objects handed out and not given back.
    [[nodiscard]] std::int32_t UsingMemoryCount() const noexcept { return m_UsingMemoryCount; }
    [[nodiscard]] std::int32_t AcquireMemoryCount() const noexcept { return m_AcquireMemoryCount; }
    [[nodiscard]] std::int32_t ReleaseMemoryCount() const noexcept { return m_ReleaseMemoryCount; }
    /// Objects the pool created.
    [[nodiscard]] std::int32_t AddMemoryCount() const noexcept { return m_AddMemoryCount; }
    /// Idle objects dropped.
    [[nodiscard]] std::int32_t RemoveMemoryCount() const noexcept { return m_RemoveMemoryCount; }

private:
    // Not owned: nothing here deletes it.
    const Corvel::Type* m_Type = nullptr;
    std::int32_t m_UnusedMemoryCount = 0;
    std::int32_t m_UsingMemoryCount = 0;
    std::int32_t m_AcquireMemoryCount = 0;
    std::int32_t m_ReleaseMemoryCount = 0;
    std::int32_t m_AddMemoryCount = 0;
    std::int32_t m_RemoveMemoryCount = 0;
};

} // namespace QEL
