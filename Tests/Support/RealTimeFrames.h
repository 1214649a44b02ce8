#pragma once
/// Driving the headless frame loop against servers on other threads.

#include <functional>

namespace Corvel::Testing {

/// Runs frames of `deltaTime` until `done` holds (tested before each frame) or `wallSeconds` of real
/// time passed; between frames it waits up to a millisecond for network activity, so that loopback
/// servers get to answer. Returns whether `done` held.
bool RunFramesUntil(const std::function<bool()>& done, double wallSeconds = 30.0, float deltaTime = 1.0f / 60.0f);

} // namespace Corvel::Testing
