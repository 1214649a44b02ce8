/*
 * Brackets each test with a full reset of the framework's static state on top of the engine reset
 * done by the base fixture. SetUp works from the engine up to the framework and TearDown goes the
 * other way.
 */
#include "Tests/Support/FrameworkFixture.h"

#include "Engine/Runtime/Application.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/GameModuleSystem.h"
#include "GameFramework/Log/GameFrameworkLog.h"
#include "GameFramework/MemoryPool/MemoryPool.h"
#include "GameFramework/Utility/UtilityCompression.h"
#include "GameFramework/Utility/UtilityJson.h"
#include "GameFramework/Utility/UtilityText.h"
#include "GameFramework/Version/Version.h"
#include "GameModule.h"

namespace QELTest {

void ResetFramework()
{
    // A throw from a manager's shutdown is swallowed so that the remaining steps still run.
    try {
        QEL::GameFrameworkModuleSystem::Shutdown();
    } catch (...) {
    }
    QEL::GameModuleSystem::Shutdown(QEL::ShutdownType::None);
    Corvel::Application::Internal::Reset();
    // Repeats the shutdown so that a manager registered during the two steps above does not reach
    // the next test.
    try {
        QEL::GameFrameworkModuleSystem::Shutdown();
    } catch (...) {
    }
    ::GameModule::Internal::Clear();
    QEL::Utility::Text::SetTextHelper(nullptr);
    QEL::Version::SetVersionHelper(nullptr);
    QEL::GameFrameworkLog::SetLogHelper(nullptr);
    QEL::Utility::Compression::SetCompressionHelper(nullptr);
    QEL::Utility::Json::SetJsonHelper(nullptr);
    QEL::MemoryPool::ClearAll();
    QEL::MemoryPool::SetEnableStrictCheck(false);
}

void FrameworkFixture::SetUp()
{
    EngineFixture::SetUp();
    ResetFramework();
    // The base SetUp has already attached the console listener, so lines logged by the reset would
    // otherwise show up in the test's Errors.
    m_Log.clear();
}

void FrameworkFixture::TearDown()
{
    ResetFramework();
    EngineFixture::TearDown();
}

} // namespace QELTest
