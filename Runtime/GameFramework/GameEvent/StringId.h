#pragma once
/// Event names as ids: the first name interned in a process gets 1, the next 2, and so on. Names are
/// never forgotten and ids never reused. Main thread only.

#include <string>
#include <string_view>

namespace QEL {

class StringId
{
public:
    /// The id of `val`, interning it on first use.
    static int StringToHash(std::string_view val);
    /// The name that received `hash`, or "" when none did.
    [[nodiscard]] static std::string HashToString(int hash);

    /// Test access.
    struct Internal
    {
        /// Forgets every name; the next name interned gets 1 again.
        static void Reset();
    };
};

} // namespace QEL
