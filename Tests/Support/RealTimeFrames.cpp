/*
 * Runs frames one by one under a real-time limit, pausing before each so that other threads can
 * answer.
 */
#include "Tests/Support/RealTimeFrames.h"

#include <chrono>
#include <thread>

#include "Engine/Net/HttpClient.h"
#include "Engine/Runtime/Application.h"

namespace Corvel::Testing {

bool RunFramesUntil(const std::function<bool()>& done, double wallSeconds, float deltaTime)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    // `done` is tested before the clock, so a condition met by the last frame counts even past the
    // limit.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        if (HttpClient::ActiveCount() > 0)
            HttpClient::Wait(1);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Application::RunFrames(1, deltaTime);
    }
    return true;
}

} // namespace Corvel::Testing
