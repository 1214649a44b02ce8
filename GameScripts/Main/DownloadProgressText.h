#pragma once
/// The status line of a running download: sizes so far and in all, the remaining time and the average
/// speed since the application started.

#include <cstdint>
#include <string>

namespace GameMain {

/// "正在更新，已更新大小{0}，总更新大小{1}，剩余时间 {mm:ss}({speed}/s)". The speed is `downloadedBytes`
/// over `gameSeconds` in single precision (0 when either is not positive); the remaining time is what
/// is left at that speed, whole seconds, at most `INT32_MAX` (00:00 without a speed); minutes beyond an
/// hour are dropped, as the two-digit form does.
[[nodiscard]] std::string DownloadStatusText(std::int64_t totalDownloadBytes, std::int64_t currentDownloadBytes,
                                             std::int64_t downloadedBytes, float gameSeconds);

} // namespace GameMain
