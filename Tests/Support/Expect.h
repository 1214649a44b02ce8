#pragma once
// Checks on thrown errors shared by the test suites.

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>

#include "GameFramework/Exception/GameFrameworkException.h"

namespace QELTest {

/// The message of the `GameFrameworkException` that `f` throws, or "(no exception)".
template <class F>
std::string FrameworkError(F&& f)
{
    try {
        f();
    } catch (const QEL::GameFrameworkException& e) {
        return e.what();
    }
    return "(no exception)";
}

/// Expects `call` to throw an E whose message is `message`.
template <class E>
void ExpectThrowMessage(const std::function<void()>& call, const std::string& message)
{
    try {
        call();
        ADD_FAILURE() << "no exception, expected: " << message;
    } catch (const E& e) {
        EXPECT_EQ(std::string(e.what()), message);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "wrong exception type: " << e.what();
    }
}

} // namespace QELTest
