#pragma once
/// Package file fixtures: deterministic contents and their entries.

#include <cstdint>
#include <string>

#include "Engine/Packages/PackageCache.h"

namespace Corvel::Testing {

/// `size` pseudo-random bytes, the same for the same `seed`.
[[nodiscard]] std::string MakeContent(std::size_t size, std::uint32_t seed);
/// The entry of `content` under `fileName`.
[[nodiscard]] PackageFileEntry MakeEntry(const std::string& fileName, const std::string& content);

} // namespace Corvel::Testing
