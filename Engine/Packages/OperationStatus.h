#pragma once

namespace Corvel {

/// The state of a package operation (a download, a cache clean-up, a load).
enum class OperationStatus
{
    None = 0,
    Processing = 1,
    Succeed = 2,
    Failed = 3,
};

} // namespace Corvel
