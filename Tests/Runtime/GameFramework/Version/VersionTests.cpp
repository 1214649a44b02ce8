#include <gtest/gtest.h>

#include "GameFramework/Version/Version.h"
#include "Utility/DefaultVersionHelper.h"

TEST(VersionTests, ConstantsAndHelper)
{
    EXPECT_EQ(QEL::Version::GameFrameworkVersion(), "2023.04.31");
    EXPECT_EQ(QEL::Version::PatchrunVersion(), "3.4.0");
    QEL::Version::SetVersionHelper(nullptr);
    EXPECT_EQ(QEL::Version::GameVersion(), "");
    EXPECT_EQ(QEL::Version::InternalGameVersion(), 0);
    QEL::Version::SetVersionHelper(std::make_shared<QEL::DefaultVersionHelper>());
    EXPECT_FALSE(QEL::Version::GameVersion().empty());
    EXPECT_EQ(QEL::Version::GameVersion(), QEL::DefaultVersionHelper().GameVersion());
    EXPECT_EQ(QEL::Version::InternalGameVersion(), 0);
    QEL::Version::SetVersionHelper(nullptr);
}
