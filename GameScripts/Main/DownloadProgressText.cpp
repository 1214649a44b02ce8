/*
 * Builds the status line of a download from byte counters and elapsed time. The average speed is
 * worked out first, the remaining time follows from it, and both are clamped to integers before
 * formatting.
 */
#include "GameScripts/Main/DownloadProgressText.h"

#include <chrono>
#include <cmath>
#include <limits>

#include "GameFramework/Utility/UtilityFile.h"
#include "GameFramework/Utility/UtilityText.h"

namespace GameMain {

namespace {

/// `value` truncated towards zero into [0, max]; NaN gives 0.
template <class Int>
Int TruncateClamped(float value) noexcept
{
    // Written as a negation because a comparison with NaN is false, which sends NaN here along
    // with zero and negatives.
    if (!(value > 0.0f))
        return 0;
    // The largest float below max + 1: every float under it converts without overflow.
    const float limit = static_cast<float>(std::numeric_limits<Int>::max());
    // For int, the maximum 2147483647 rounds up to 2147483648 as a float, which no longer fits, so
    // equality must clamp too.
    if (value >= limit)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

} // namespace

std::string DownloadStatusText(std::int64_t totalDownloadBytes, std::int64_t currentDownloadBytes,
                               std::int64_t downloadedBytes, float gameSeconds)
{
    using QEL::Utility::File;
    using QEL::Utility::Text;
    float speed = 0.0f;
    if (gameSeconds > 0.0f && downloadedBytes > 0)
        speed = static_cast<float>(downloadedBytes) / gameSeconds;
    int remainingSeconds = 0;
    // With 1000 bytes in all, 400 done and 300 downloaded in 2 seconds, the speed is 150 and 600 /
    // 150 gives 4 seconds.
    if (speed > 0.0f)
        remainingSeconds = TruncateClamped<int>(static_cast<float>(totalDownloadBytes - currentDownloadBytes) / speed);
    const std::string line = Text::Format("剩余时间 {0:mm\\:ss}({1}/s)", std::chrono::seconds(remainingSeconds),
                                          File::GetLengthString(TruncateClamped<std::int64_t>(speed)));
    return Text::Format("正在更新，已更新大小{0}，总更新大小{1}，{2}", File::GetByteLengthString(currentDownloadBytes),
                        File::GetByteLengthString(totalDownloadBytes), line);
}

} // namespace GameMain
