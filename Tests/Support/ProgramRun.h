#pragma once
/// Runs a program with its standard output and error captured, until a text appears in the output,
/// the program exits, or a real-time limit passes; then the program is stopped (SIGTERM). For
/// end-to-end tests of programs that keep running after the part under test, such as the player.

#include <chrono>
#include <string>
#include <vector>

namespace CorvelTest {

struct ProgramRun
{
    /// Everything the program wrote to stdout and stderr, in order.
    std::string Output;
    /// The text was seen.
    bool SawText = false;
    /// The program exited by itself (then `ExitCode` is its code, -1 after a signal).
    bool Exited = false;
    int ExitCode = -1;
};

/// Starts `argv[0]` with `argv`, reads its output until `untilText` appears (empty: until it exits) or
/// `limit` passes, then stops it and waits for it.
ProgramRun RunProgramUntil(const std::vector<std::string>& argv, const std::string& untilText,
                           std::chrono::milliseconds limit);

} // namespace CorvelTest
