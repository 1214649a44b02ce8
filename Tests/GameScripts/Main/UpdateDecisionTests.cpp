#include <gtest/gtest.h>

#include <string>

#include "GameScripts/Main/DownloadProgressText.h"
#include "GameScripts/Main/UpdateDecision.h"

using namespace GameMain;
using QEL::UpdateNotice;
using QEL::UpdateStyle;
using QEL::UpdateType;

TEST(UpdateDecisionTest, EveryCombinationOfTypeStyleAndNotice)
{
    struct Row
    {
        UpdateType Type;
        UpdateStyle Style;
        UpdateNotice Notice;
        UpdateDecision Expected;
    };
    const Row rows[] = {
        {UpdateType::ResourceUpdate, UpdateStyle::Optional, UpdateNotice::NoNotice, UpdateDecision::SkipUpdate},
        {UpdateType::ResourceUpdate, UpdateStyle::Optional, UpdateNotice::Notice, UpdateDecision::AskOptional},
        {UpdateType::ResourceUpdate, UpdateStyle::Force, UpdateNotice::NoNotice, UpdateDecision::DownloadNow},
        {UpdateType::ResourceUpdate, UpdateStyle::Force, UpdateNotice::Notice, UpdateDecision::AskForce},
        {UpdateType::ResourceUpdate, UpdateStyle::None, UpdateNotice::Notice, UpdateDecision::Stay},
        {UpdateType::ResourceUpdate, UpdateStyle::Force, UpdateNotice::None, UpdateDecision::Stay},
        {UpdateType::ResourceUpdate, UpdateStyle::Optional, UpdateNotice::None, UpdateDecision::Stay},
        {UpdateType::ResourceUpdate, static_cast<UpdateStyle>(7), UpdateNotice::Notice, UpdateDecision::Stay},
        {UpdateType::None, UpdateStyle::Force, UpdateNotice::NoNotice, UpdateDecision::Stay},
        {static_cast<UpdateType>(3), UpdateStyle::Force, UpdateNotice::NoNotice, UpdateDecision::Stay},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DecideUpdate(row.Type, row.Style, row.Notice), row.Expected)
            << static_cast<int>(row.Type) << "/" << static_cast<int>(row.Style) << "/" << static_cast<int>(row.Notice);
    // A package update wins whatever the style and notice.
    for (int style = 0; style <= 2; ++style)
        for (int notice = 0; notice <= 2; ++notice)
            EXPECT_EQ(DecideUpdate(UpdateType::PackageUpdate, static_cast<UpdateStyle>(style), static_cast<UpdateNotice>(notice)),
                      UpdateDecision::RequirePackage);
}

TEST(UpdateDecisionTest, PatchSizeHasOneDecimalAndAFloorOfOneTenth)
{
    const std::pair<std::int64_t, const char*> cases[] = {
        {734003, "0.7"},
        {3000, "0.1"},
        {0, "0.1"},
        {262144, "0.3"}, // exactly 0.25: the tie rounds away from zero
        {1048576, "1.0"},
        {10 * 1048576 + 943718, "10.9"},
        {50LL << 30, "51200.0"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(PatchSizeText(bytes), text) << bytes;
}

TEST(DownloadStatusTextTest, SizesRemainingTimeAndSpeed)
{
    constexpr std::int64_t MiB = 1048576;
    struct Row
    {
        std::int64_t Total, Current, Downloaded;
        float Seconds;
        const char* Expected;
    };
    const Row rows[] = {
        // Single precision: the remaining time is 100 s exactly (double arithmetic would give 99).
        {10 * MiB, 5 * MiB, 5 * MiB, 100.0f, "正在更新，已更新大小5.00 MB，总更新大小10.00 MB，剩余时间 01:40(51.20 KB/s)"},
        // Nothing counted yet, and no game time at all: no speed, no remaining time.
        {10 * MiB, 0, 0, 3.0f, "正在更新，已更新大小0 Bytes，总更新大小10.00 MB，剩余时间 00:00(0 Bytes/s)"},
        {10 * MiB, 512, 512, 0.0f, "正在更新，已更新大小512 Bytes，总更新大小10.00 MB，剩余时间 00:00(0 Bytes/s)"},
        // Beyond an hour the minutes wrap: 2 h 3 min 20 s left shows 03:20.
        {7400 * 1000 + 1000, 1000, 1000, 1.0f, "正在更新，已更新大小1000 Bytes，总更新大小7.06 MB，剩余时间 03:20(1000 Bytes/s)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DownloadStatusText(row.Total, row.Current, row.Downloaded, row.Seconds), row.Expected);
}

TEST(DownloadStatusTextTest, UnboundedRemainingTimeIsClampedNotConverted)
{
    // One byte in an hour and 8 EiB to go: the remaining seconds overflow an int; they are clamped
    // (2^31-1 s) instead of an undefined conversion.
    const std::string text = DownloadStatusText(std::int64_t{1} << 62, 1, 1, 3600.0f);
    EXPECT_NE(text.find("剩余时间 "), std::string::npos) << text;
    const std::string clamped = DownloadStatusText(std::int64_t{1} << 62, 1, 1, 7200.0f);
    EXPECT_EQ(text.substr(text.find("剩余时间")), clamped.substr(clamped.find("剩余时间")));
    // 2147483647 s = 24855 d 3 h 14 min 7 s.
    EXPECT_NE(text.find("剩余时间 14:07("), std::string::npos) << text;
}
