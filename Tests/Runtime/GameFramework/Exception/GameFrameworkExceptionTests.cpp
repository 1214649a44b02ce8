/*
 * Checks what a GameFrameworkException carries from each of the three constructor forms used here,
 * and how it prints when caught through its Corvel::Exception base.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "GameFramework/Exception/GameFrameworkException.h"

TEST(GameFrameworkExceptionTests, ConstructorsKeepMessageAndCause)
{
    QEL::GameFrameworkException empty;
    EXPECT_EQ(empty.Message(), "");
    EXPECT_EQ(empty.InnerException(), nullptr);

    QEL::GameFrameworkException plain("Type is invalid.");
    EXPECT_STREQ(plain.what(), "Type is invalid.");
    EXPECT_STREQ(plain.TypeName(), "QEL.GameFrameworkException");

    auto cause = std::make_exception_ptr(std::runtime_error("disk full"));
    try {
        throw QEL::GameFrameworkException("Can not compress with exception 'disk full'.", cause);
    } catch (const Corvel::Exception& e) {
        EXPECT_EQ(e.InnerException(), cause);
        // The cause prints after the arrow under the label std::exception, not its own class
        // std::runtime_error, so this text fixes that label.
        EXPECT_EQ(Corvel::ExceptionText(std::current_exception()),
                  "QEL.GameFrameworkException: Can not compress with exception 'disk full'.\n ---> "
                  "std::exception: disk full");
    }
}
