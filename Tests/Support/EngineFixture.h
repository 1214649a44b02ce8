#pragma once
// A test fixture that starts every test on a fresh engine (empty scene, clock at zero, default
// settings) and captures the console.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Console/Console.h"

namespace CorvelTest {

struct LogLine
{
    std::string Message;
    Corvel::LogType Type;
};

class EngineFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Captured lines of the error and exception channels.
    [[nodiscard]] std::vector<std::string> Errors() const;
    std::vector<LogLine> m_Log;

private:
    std::uint64_t m_Listener = 0;
};

} // namespace CorvelTest
