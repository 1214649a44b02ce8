#include "Engine/Runtime/Time.h"

#include <chrono>

namespace Corvel {

double Time::s_Time = 0.0;
float Time::s_DeltaTime = 0.0f;
double Time::s_UnscaledTime = 0.0;
float Time::s_UnscaledDeltaTime = 0.0f;
double Time::s_FixedTime = 0.0;
float Time::s_FixedDeltaTime = 0.02f;
float Time::s_TimeScale = 1.0f;
std::int64_t Time::s_FrameCount = 0;
namespace {
const auto g_Start = std::chrono::steady_clock::now();
}

double Time::GetRealtimeSinceStartup() noexcept
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_Start).count();
}

} // namespace Corvel
