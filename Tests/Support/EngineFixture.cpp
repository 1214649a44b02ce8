/*
 * Starts each test from a reset engine and records every console message in m_Log through a
 * listener, from which Errors picks out the failures.
 */
#include "Tests/Support/EngineFixture.h"

#include "Engine/Runtime/Application.h"

namespace CorvelTest {

void EngineFixture::SetUp()
{
    Corvel::Application::Internal::Reset();
    // The callback writes through this, so the handle is kept for TearDown to unregister it before
    // the fixture is destroyed.
    m_Listener = Corvel::Console::AddLogMessageListener(
        [this](const std::string& message, const std::string&, Corvel::LogType type) {
            m_Log.push_back({message, type});
        });
}

void EngineFixture::TearDown()
{
    Corvel::Application::Internal::Reset();
    Corvel::Console::RemoveLogMessageListener(m_Listener);
}

std::vector<std::string> EngineFixture::Errors() const
{
    std::vector<std::string> out;
    for (const auto& l : m_Log)
        if (l.Type == Corvel::LogType::Error || l.Type == Corvel::LogType::Exception)
            out.push_back(l.Message);
    return out;
}

} // namespace CorvelTest
