/*
 * Checks how the main thread's queue runs a batch: items go in the order posted, and one that
 * throws is logged without stopping those after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Core/MainThread.h"
#include "Tests/Support/ConsoleCapture.h"

using namespace Corvel;

TEST(MainThreadTests, FailingItemIsLoggedAndTheRestOfTheBatchRuns)
{
    MainThread::Clear();
    Testing::ConsoleCapture console;
    std::vector<std::string> ran;
    MainThread::Post([&] { ran.push_back("first"); });
    MainThread::Post([] { throw FormatException("posted failure"); });
    MainThread::Post([&] {
        ran.push_back("third");
        MainThread::Post([&] { ran.push_back("posted meanwhile"); });
    });
    // The throwing item counts too, giving 3. The item posted during the batch waits for the next
    // call.
    EXPECT_EQ(MainThread::RunPending(), 3);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "third"}));
    ASSERT_EQ(console.Errors().size(), 1u);
    EXPECT_NE(console.Errors()[0].find("posted failure"), std::string::npos);
    EXPECT_EQ(MainThread::RunPending(), 1);
    EXPECT_EQ(ran.back(), "posted meanwhile");
}
