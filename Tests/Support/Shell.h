#pragma once
/// Runs a shell command for tests that drive the project's programs.

#include <string>

struct ShellResult
{
    int exitCode = -1;  // -1 when the command could not start or did not exit normally
    std::string output; // what the command wrote to its standard output
};

/// Runs `command` through `/bin/sh` and waits for it; append " 2>&1" to capture errors too.
ShellResult RunShell(const std::string& command);
