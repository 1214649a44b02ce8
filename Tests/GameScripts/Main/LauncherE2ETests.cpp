// The player boots the sample game from its start scene: the offline road over the built-in sample
// package, into the game logic's entry, which names the loaded modules and quits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Tests/Support/Shell.h"
#include "Tests/Support/TempDir.h"

namespace {

std::vector<std::string> EntranceLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("GameApp.Entrance", 0) == 0)
            lines.push_back(line);
    return lines;
}

TEST(LauncherE2ETests, PlayerEntersTheSampleGameAndQuits)
{
    // As `make run` starts it (real time), and on the fixed-step driver.
    for (const std::string options : {"", "--fixed-dt 0.05"}) {
        SCOPED_TRACE(options.empty() ? "real time" : options);
        Corvel::Testing::TempDir data;
        const ShellResult r = RunShell(std::string(CORVEL_BINARY_DIR) + "/bin/qel-player --data-root " + data.Path() +
                                       " " + options + " 2>&1");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(EntranceLines(r.output), std::vector<std::string>{"GameApp.Entrance: GameBase, Net, GameProto, GameLogic"})
            << r.output;
    }
}

} // namespace
