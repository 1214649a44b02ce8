/*
 * Forks, runs the given body in the child and turns the child's exit code into an assertion in the
 * parent.
 */
#include "Tests/Support/ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

#include <gtest/gtest.h>

namespace CorvelTest {

void RunInChildProcess(const std::function<void()>& body)
{
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0) << "fork failed";
    if (pid == 0) {
        bool failed = false;
        try {
            // An exception that left this block would carry the child on into the remaining tests.
            body();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "exception in the child: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "unknown exception in the child";
        }
        failed = ::testing::Test::HasFailure();
        // _exit does not flush the streams, so the child's failure messages would be lost.
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(failed ? 1 : 0); // no exit handlers: the parent's process state stays the parent's
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    ASSERT_TRUE(WIFEXITED(status)) << "the child process did not exit normally (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child process reported failures (printed above)";
}

} // namespace CorvelTest
