/*
 * Checks the exact text, channel and exceptions of the framework's logging, then the nesting
 * counters of the profiler. The fixture installs a log helper before each logging test, and what
 * the helper writes is read back from m_Log. Some tests go round the Log front end and call the
 * formatter or a helper directly, to reach level values outside the enum. One test takes the
 * helper away to show that logging then does no work at all, and puts a new one in before checking
 * the opposite.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Engine/Console/Console.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "Engine/Packages/ResourceDownloader.h"
#include "GameFramework/Log/Log.h"
#include "GameFramework/Resource/ResourceManager.h"
#include "Tests/Support/TempDir.h"
#include "GameFramework/Log/QELLogHelper.h"
#include "GameFramework/Log/QELLogger.h"
#include "GameFramework/Procedure/ProcedureBase.h"
#include "GameFramework/ProFiler/QELProfiler.h"
#include "Tests/Support/FrameworkFixture.h"

namespace QELTest {
/// A procedure of the game's own, as the launcher stages are.
class ProcedureSplash : public QEL::ProcedureBase
{};
} // namespace QELTest

// The registered name matters here: the log tag shows its last part, so "QELTest.ProcedureSplash"
// is expected as "ProcedureSplash".
CORVEL_TYPE(QELTest::ProcedureSplash, "QELTest.ProcedureSplash", QEL::ProcedureBase)

using namespace QEL;

namespace {
const std::string kTag = "<color=#FF8000><b>[QEL] \xE2\x96\xBA </b></color>";
}

class LogTests : public QELTest::FrameworkFixture
{
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        GameFrameworkLog::SetLogHelper(std::make_shared<QELLogHelper>());
    }
};

TEST_F(LogTests, EachLevelWritesItsExactLineToItsChannel)
{
    Log::Info("x");
    Log::Warning("y {0}", 2);
    Log::Error("z");
    ASSERT_EQ(m_Log.size(), 3u);
    EXPECT_EQ(m_Log[0].Message, kTag + "<color=gray><b>[INFO] \xE2\x96\xBA </b></color> - <color=gray>x</color>");
    EXPECT_EQ(m_Log[0].Type, Corvel::LogType::Log);
    EXPECT_EQ(m_Log[1].Message,
              kTag + "<color=#FF9400><b>[WARNING] \xE2\x96\xBA </b></color> - <color=yellow>y 2</color>");
    EXPECT_EQ(m_Log[1].Type, Corvel::LogType::Warning);
    EXPECT_EQ(m_Log[2].Message, kTag + "<color=#FF0000><b>[ERROR] \xE2\x96\xBA </b></color> - <color=#FF0000>z</color>");
    EXPECT_EQ(m_Log[2].Type, Corvel::LogType::Error);

    // This level shares the INFO tag with plain info lines and differs from them only in the
    // colour of the text.
    EXPECT_EQ(QELLogger::GetFormatString(QELLogger::LogLevel::Successd, "ok"),
              kTag + "<color=gray><b>[INFO] \xE2\x96\xBA </b></color> - <color=#00FF18>ok</color>");
    EXPECT_EQ(QELLogger::GetFormatString(QELLogger::LogLevel::ASSERT, "a"),
              kTag + "<color=#FF00BD><b>[ASSERT] \xE2\x96\xBA </b></color> - <color=green>a</color>");
    // A level outside the enum formats to an empty string rather than throwing.
    EXPECT_EQ(QELLogger::GetFormatString(static_cast<QELLogger::LogLevel>(9), "a"), "");
    // The earlier three entries must go first, or the emptiness check below would say nothing
    // about LogAssert.
    m_Log.clear();
    QELLogger::LogAssert("nothing is written");
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(LogTests, FatalWritesThenThrowsTheLine)
{
    const std::string line =
        kTag + "<color=#FF0000><b>[EXCEPTION] \xE2\x96\xBA </b></color> - <color=#FF0000>boom</color>";
    try {
        Log::Fatal("boom");
        // FAIL() returns from the test rather than throwing, so the handlers below do not see it.
        FAIL();
    } catch (const GameFrameworkException&) {
        FAIL() << "the general exception type is expected";
    } catch (const Corvel::Exception& e) {
        EXPECT_EQ(e.Message(), line);
    }
    // One entry proves that the line was written before the throw. Fatal lines arrive with the
    // Error type.
    ASSERT_EQ(m_Log.size(), 1u);
    EXPECT_EQ(m_Log[0].Message, line);
    EXPECT_EQ(m_Log[0].Type, Corvel::LogType::Error);
}

namespace {
// Counts how often its text form is made.
class Counted : public Corvel::Object
{
public:
    // Mutable because ToString() is const and still has to count its calls.
    mutable int Texts = 0;
    std::string ToString() const override
    {
        ++Texts;
        return "counted";
    }
};
} // namespace

TEST_F(LogTests, WithoutHelperNothingIsWrittenAndMessagesAreNotMade)
{
    // With no helper, Fatal does not throw either, so the calls below simply return. Counted
    // arguments must not be turned into text, whether passed as the message or as a format
    // argument.
    GameFrameworkLog::SetLogHelper(nullptr);
    Counted counted;
    Log::Info("x");
    Log::Fatal("x");
    Log::Warning(counted);
    Log::Fatal(counted);
    Log::Error("{0}", counted);
    EXPECT_NO_THROW(Log::Info(nullptr, 1)); // a null format fails only with a helper
    EXPECT_TRUE(m_Log.empty());
    EXPECT_EQ(counted.Texts, 0);
    GameFrameworkLog::SetLogHelper(std::make_shared<QELLogHelper>());
    EXPECT_THROW(Log::Info(nullptr, 1), GameFrameworkException);
    Log::Warning(counted);
    // A single entry shows that the failing Info call above wrote nothing before it threw.
    ASSERT_EQ(m_Log.size(), 1u);
    EXPECT_NE(m_Log[0].Message.find("<color=yellow>counted</color>"), std::string::npos);
    EXPECT_EQ(counted.Texts, 1);
}

TEST_F(LogTests, InfoTaggedByKindAndUnknownLevel)
{
    // The procedure base is the library's class, registered as the library registers it.
    ASSERT_EQ(Corvel::Type::Find("QEL.ProcedureBase"), Corvel::TypeOf<ProcedureBase>());
    ASSERT_TRUE(Corvel::TypeOf<FsmState<IProcedureManager>>()->IsAssignableFrom(Corvel::TypeOf<ProcedureBase>()));
    QELTest::ProcedureSplash splash;
    Log::Info(splash, "m");
    Corvel::Object plain;
    Log::Info(plain, "n");
    // The resource manager and the package layer's downloader, by the classes they register.
    ResourceManager manager;
    Log::Info(manager, "r");
    // Declared before the downloader, so it is destroyed after it and the cache folder outlives
    // its user.
    Corvel::Testing::TempDir cache;
    Corvel::ResourceDownloaderOptions options;
    options.CacheFolder = cache.Path();
    options.MainUrl = "http://127.0.0.1:9";
    Corvel::ResourceDownloader downloader(std::move(options));
    Log::Info(downloader, "d");
    ASSERT_EQ(m_Log.size(), 4u);
    // The object's kind puts a prefix and the short type name before the message. The plain object
    // below has no such kind, so its message stays bare.
    EXPECT_NE(m_Log[0].Message.find("<color=gray>流程ProcedureSplash: m</color>"), std::string::npos);
    EXPECT_NE(m_Log[1].Message.find("<color=gray>n</color>"), std::string::npos);
    EXPECT_NE(m_Log[2].Message.find("<color=gray>管理器ResourceManager: r</color>"), std::string::npos) << m_Log[2].Message;
    EXPECT_NE(m_Log[3].Message.find("<color=gray>下载器ResourceDownloader: d</color>"), std::string::npos) << m_Log[3].Message;
    // Called directly with level 7, which is not in the enum: the helper throws, and the exception
    // carries the message without tags or colours.
    QELLogHelper helper;
    try {
        helper.Log(static_cast<GameFrameworkLogLevel>(7), "odd");
        FAIL();
    } catch (const GameFrameworkException& e) {
        EXPECT_STREQ(e.what(), "odd");
    }
}

TEST(QELProfilerTests, NestedSamplesInsideTheProfileLevel)
{
    // The profiler's state is static, so it is reset before and after to keep it from reaching
    // other tests.
    QELProfiler::Reset();
    QELProfiler::SetProfileLevel(1);
    QELProfiler::BeginSample("a");
    QELProfiler::BeginSample("b");
    // Two samples are open, but the limit of 1 keeps the second out of the sample level. Its
    // EndSample call is still needed to bring both levels back to 0.
    EXPECT_EQ(QELProfiler::GetSampleLevel(), 1);
    QELProfiler::EndSample();
    QELProfiler::EndSample();
    EXPECT_EQ(QELProfiler::GetSampleLevel(), 0);
    EXPECT_EQ(QELProfiler::GetCurrentLevel(), 0);
    QELProfiler::Reset();
}
