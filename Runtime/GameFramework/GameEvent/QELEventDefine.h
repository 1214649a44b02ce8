#pragma once
/// Event ids of the framework itself.

namespace QEL {

struct QELEventDefine
{
    /// A window was shown; the single argument is the window's type.
    static constexpr int OnUIShow = -1;
    /// A window was hidden; the single argument is the window's type.
    static constexpr int OnUIHide = -2;
};

} // namespace QEL
