/*
 * Runs the qel-player binary as a child process and judges it from outside, by its exit code and
 * printed text. RunPlayer merges the error stream into the output, so a test finds scene log lines
 * and error messages in one string. The tests cover scenes that quit by themselves, a frame limit,
 * and refused scenes and options. Exit code 0 is a normal end, 1 a start scene that cannot be
 * loaded, and 2 a bad command line.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "Tests/Support/Shell.h"

namespace {

// args is joined into the command line as it stands, so the caller must pass it already split and
// quoted for the shell.
ShellResult RunPlayer(const std::string& args)
{
    return RunShell(std::string(CORVEL_BINARY_DIR) + "/bin/qel-player " + args + " 2>&1");
}

const std::string kScenes = std::string(CORVEL_TEST_DATA_DIR) + "/Scenes/";
// The hook-logging demo scene (the player's start scene is the launcher's).
const std::string kDemo = kScenes + "Demo.scene.json";

} // namespace

TEST(PlayerE2ETests, DemoSceneRunsItsHooksAndQuits)
{
    // No frame limit is given, so the run ends because the scene itself asks to quit at frame 30.
    const ShellResult r = RunPlayer("--scene " + kDemo + " --fixed-dt 0.02");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // Each line is searched for on its own, so this proves that the hooks ran, not their order.
    for (const char* line : {"[Launch] OnCreate (frame 1)", "[Launch] OnBegin (frame 1)", "[Launch] OnFrame (frame 1)",
                             "[Launch/Child] OnDrawOverlay (frame 1)", "Quitting after 30 frames.",
                             "[Launch] OnQuit (frame 30)", "[Launch] OnTeardown"})
        EXPECT_THAT(r.output, ::testing::HasSubstr(line));
}

TEST(PlayerE2ETests, OpenedAddressIsPrintedAsOneLine)
{
    const ShellResult r = RunPlayer("--scene " + kScenes + "OpenURL.scene.json --frames 3");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The newline is part of the match, so the printed line must end right after the address.
    EXPECT_THAT(r.output, ::testing::HasSubstr("qel-player: open URL https://example.invalid/notice?forged\n"));
}

TEST(PlayerE2ETests, FrameLimitEndsTheRun)
{
    // 5 is below the 30 frames after which the scene quits by itself, so only the limit can end
    // this run. Teardown must still happen.
    const ShellResult r = RunPlayer("--scene " + kDemo + " --frames 5");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_THAT(r.output, ::testing::Not(::testing::HasSubstr("Quitting")));
    EXPECT_THAT(r.output, ::testing::HasSubstr("[Launch] OnTeardown (frame 5)"));
}

TEST(PlayerE2ETests, RealTimeRunQuitsBySceneRequest)
{
    const ShellResult r = RunPlayer("--scene " + kDemo);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_THAT(r.output, ::testing::HasSubstr("Quitting after 30 frames."));
}

TEST(PlayerE2ETests, BadSceneAndBadOptionsFailWithAMessage)
{
    struct Case
    {
        std::string args;
        int exitCode;
        std::string message;
    };
    // '3x' shows that the whole text must be a number, not just its start. 'nan' needs its own
    // case because every ordered comparison with it is false, so a plain "below 0 or above 10"
    // test would let it through.
    const Case cases[] = {
        {"--scene " + kScenes + "Bad/UnknownClass.scene.json --frames 3", 1,
         "qel-player: cannot load the start scene: " + kScenes +
             "Bad/UnknownClass.scene.json: objects[2].components[0]: unknown class 'Tests.Nope'"},
        {"--scene /nonexistent/x.scene.json --frames 1", 1, "/nonexistent/x.scene.json: cannot open the file"},
        {"--frames 0", 2, "--frames needs a positive whole number, not '0'"},
        {"--frames 3x", 2, "--frames needs a positive whole number, not '3x'"},
        {"--fixed-dt -1", 2, "--fixed-dt needs seconds between 0 and 10, not '-1'"},
        {"--fixed-dt nan", 2, "--fixed-dt needs seconds between 0 and 10, not 'nan'"},
        {"--scene", 2, "option '--scene' needs a value"},
        {"--bogus", 2, "unknown option '--bogus'"},
    };
    for (const Case& c : cases) {
        const ShellResult r = RunPlayer(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.output;
        EXPECT_THAT(r.output, ::testing::HasSubstr(c.message)) << c.args;
    }
}
