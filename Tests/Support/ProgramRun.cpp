/*
 * Spawns a program with both output streams on one pipe, collects what it writes under a deadline,
 * then reaps it, stopping it first if it still runs.
 */
#include "Tests/Support/ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace CorvelTest {

ProgramRun RunProgramUntil(const std::vector<std::string>& argv, const std::string& untilText,
                           std::chrono::milliseconds limit)
{
    ProgramRun run;
    int fds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the child; the copies made on stdout
    // and stderr do not carry the flag.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& a : args)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so `argv[0]` has to be a path, and `argv` must not be
    // empty.
    const int spawned = ::posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        run.Output = "cannot start " + argv[0];
        return run;
    }

    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (!run.SawText) {
        // Computed anew on each pass, so interruptions and small reads do not extend the limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t n = ::read(fds[0], buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero needs every write end closed, which is why the parent closed its own after the
        // spawn.
        if (n <= 0)
            break; // end of output: the program exited
        run.Output.append(buffer, static_cast<std::size_t>(n));
        // Searches the whole output, since the text may be split between two reads.
        if (!untilText.empty() && run.Output.find(untilText) != std::string::npos)
            run.SawText = true;
    }
    ::close(fds[0]);
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
        run.Exited = true;
    } else {
        ::kill(pid, SIGTERM);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A program that ended in another way between the two calls still counts as exited; only
        // death by SIGTERM does not.
        run.Exited = !(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    }
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace CorvelTest
