#pragma once
/// Runs a piece of a test in a forked child process, for work that leaves process-wide traces a later
/// test must not see (code modules stay loaded for the life of a process). The child's test failures
/// are printed by the test framework as usual; the parent fails the test when the child did. Fork only
/// a process that runs no other threads (a lock another thread holds stays locked in the child): start
/// servers and other threaded helpers inside the child.
///
///     CorvelTest::RunInChildProcess([&] { BootAndLoadModules(); EXPECT_TRUE(...); });

#include <functional>

namespace CorvelTest {

/// Forks, runs `body` in the child and waits for it. The child exits with 0 only when `body` returned
/// without a test failure (an exception counts as one).
void RunInChildProcess(const std::function<void()>& body);

} // namespace CorvelTest
