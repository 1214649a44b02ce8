/*
 * Runs a command through the shell and returns its standard output and exit code; standard error
 * is not captured.
 */
#include "Tests/Support/Shell.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

ShellResult RunShell(const std::string& command)
{
    ShellResult r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return r;
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        r.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // A shell ended by a signal has no exit code and gives -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
