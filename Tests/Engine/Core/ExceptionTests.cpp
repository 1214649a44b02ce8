/*
 * Checks that two exception types can be caught as the common base and report the right type name,
 * default message and cause. Each table row wraps its throws in functions, so that they happen
 * inside the try blocks of the loop.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "Engine/Core/Exception.h"

namespace {

TEST(ExceptionTests, NotImplementedAndOverflowBelongToTheFamily)
{
    struct Case
    {
        std::function<void()> ThrowDefault, ThrowWithMessage;
        const char* TypeName;
        const char* DefaultMessage;
    };
    const Case cases[] = {
        {[] { throw Corvel::NotImplementedException(); }, [] { throw Corvel::NotImplementedException("m"); },
         "System.NotImplementedException", "The method or operation is not implemented."},
        {[] { throw Corvel::OverflowException(); }, [] { throw Corvel::OverflowException("m"); },
         "System.OverflowException", "Arithmetic operation resulted in an overflow."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.TypeName);
        try {
            c.ThrowDefault();
            // Without this, a case that throws nothing would pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const Corvel::Exception& e) {
            EXPECT_STREQ(e.TypeName(), c.TypeName);
            EXPECT_EQ(e.Message(), c.DefaultMessage);
        }
        try {
            c.ThrowWithMessage();
            ADD_FAILURE() << "no error";
        } catch (const Corvel::Exception&) {
            // The text joins type name and message, as in "System.OverflowException: m".
            EXPECT_EQ(Corvel::ExceptionText(std::current_exception()), std::string(c.TypeName) + ": m");
        }
    }
    const auto cause = std::make_exception_ptr(std::runtime_error("inner"));
    // Exception pointers are equal when they refer to the same exception object, so the cause must
    // be kept as it was given.
    EXPECT_EQ(Corvel::NotImplementedException("m", cause).InnerException(), cause);
}

} // namespace
