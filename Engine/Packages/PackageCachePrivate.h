#pragma once
/// Temporary files that downloads of this process are writing, known by device and inode so that
/// `PackageCache::ClearUnusedFiles` leaves them alone however the folder's path is spelt. Main thread.

#include <cstdint>

namespace Corvel::internal {

void RegisterTempFile(std::uint64_t device, std::uint64_t inode);
void UnregisterTempFile(std::uint64_t device, std::uint64_t inode);
[[nodiscard]] bool IsTempFileInUse(std::uint64_t device, std::uint64_t inode);

} // namespace Corvel::internal
