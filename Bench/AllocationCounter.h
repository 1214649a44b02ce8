#pragma once
// Counts heap allocations by replacing the global operator new. Include in exactly one source of a
// benchmark program; read `AllocationCount()` around the measured loop.

#include <atomic>
#include <cstdlib>
#include <new>

namespace BenchAlloc {
inline std::atomic<long long> g_Allocations{0};
}

/// Allocations made so far by this program.
inline long long AllocationCount()
{
    return BenchAlloc::g_Allocations.load(std::memory_order_relaxed);
}

// The replacements pair malloc with free themselves; g++ cannot see that through the replaced operators.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size)
{
    BenchAlloc::g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
