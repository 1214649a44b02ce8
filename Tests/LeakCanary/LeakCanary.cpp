// Leaks one block on purpose and asks LeakSanitizer to find it, so that a run can tell whether its leak
// checks really happened. Output and exit code:
//   0  the leak was reported (LeakSanitizer's report is printed above the verdict line);
//   77 LeakSanitizer ran no check (leak detection is turned off, e.g. detect_leaks=0);
//   LeakSanitizer's own failure code when it cannot run here (for example under ptrace).
// The block is freed after the check, so the check at exit finds nothing more.

#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The block's address, kept in a form that is no pointer to the scanner.
constexpr std::uintptr_t kMask = 0x5A5A5A5A5A5A5A5Au;
volatile std::uintptr_t g_Hidden = 0;

[[gnu::noinline]] void Leak()
{
    void* block = std::malloc(64);
    std::memset(block, 0x11, 64);
    g_Hidden = reinterpret_cast<std::uintptr_t>(block) ^ kMask;
}

// Overwrites the stack the allocation used, so that no stale copy of the address stays reachable.
[[gnu::noinline]] void ScrubStack()
{
    volatile char scratch[4096];
    for (std::size_t i = 0; i < sizeof scratch; ++i)
        scratch[i] = 0;
}

} // namespace

int main()
{
    Leak();
    ScrubStack();
    const bool reported = __lsan_do_recoverable_leak_check() != 0;
    std::free(reinterpret_cast<void*>(g_Hidden ^ kMask));
    if (!reported) {
        std::printf("leak canary: NOT reported: LeakSanitizer ran no leak check (is detect_leaks off?)\n");
        return 77;
    }
    std::printf("leak canary: reported by LeakSanitizer\n");
    return 0;
}
