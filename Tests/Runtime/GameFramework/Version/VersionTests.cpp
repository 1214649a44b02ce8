/*
 * Checks the version constants, and that the game version is empty without a helper and otherwise
 * follows the application's current version.
 */
#include <gtest/gtest.h>

#include "Engine/Runtime/Application.h"
#include "GameFramework/Version/Version.h"
#include "Utility/DefaultVersionHelper.h"

TEST(VersionTests, ConstantsAndHelper)
{
    EXPECT_EQ(QEL::Version::GameFrameworkVersion(), "2023.04.31");
    EXPECT_EQ(QEL::Version::PatchrunVersion(), "3.4.0");
    // The helper is static state, so the test sets its starting point itself and clears it again
    // at the end.
    QEL::Version::SetVersionHelper(nullptr);
    EXPECT_EQ(QEL::Version::GameVersion(), "");
    EXPECT_EQ(QEL::Version::InternalGameVersion(), 0);
    QEL::Version::SetVersionHelper(std::make_shared<QEL::DefaultVersionHelper>());
    EXPECT_FALSE(QEL::Version::GameVersion().empty());
    EXPECT_EQ(QEL::Version::GameVersion(), Corvel::Application::GetVersion());
    EXPECT_EQ(QEL::Version::InternalGameVersion(), 0);
    // The engine's application version, whatever it is set to.
    const std::string built = Corvel::Application::GetVersion();
    Corvel::Application::Internal::SetVersion("2.7.1");
    EXPECT_EQ(QEL::Version::GameVersion(), "2.7.1");
    // Put back because the application version is shared with whatever runs later in this process.
    Corvel::Application::Internal::SetVersion(built);
    QEL::Version::SetVersionHelper(nullptr);
}
