/*
 * Brings up the framework's services and keeps them running. Creation copies the engine clocks,
 * builds helper objects from reflected type names and pushes the stored settings into the engine.
 * Each frame refreshes the clocks before the managers update, so that they read values of the same
 * frame. The setters write both the field and the engine's value, and a pause is simply a stored
 * speed of 0. Low-memory calls go on to the object pool and the resource module until quit or
 * teardown withdraws the listener.
 */
#include "GameFramework/RootModule.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "Engine/Core/Exception.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Tasks/Routine.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/GameModuleSystem.h"
#include "GameFramework/GameTime.h"
#include "GameFramework/Log/GameFrameworkLog.h"
#include "GameFramework/ObjectPool/ObjectPoolModule.h"
#include "GameFramework/Resource/ResourceModule.h"
#include "GameFramework/Utility/UtilityAssembly.h"
#include "GameFramework/Utility/UtilityCompression.h"
#include "GameFramework/Utility/UtilityConverter.h"
#include "GameFramework/Utility/UtilityJson.h"
#include "GameFramework/Utility/UtilityText.h"
#include "GameFramework/Version/Version.h"

CORVEL_TYPE_FIELDS(QEL::RootModule, "QEL.RootModule", QEL::GameFrameworkModuleBase)
{
    using R = QEL::RootModule;
    // The low-memory token is not registered: it identifies a live listener, not a setting.
    fields.Add("m_GameSpeedBeforePause", &R::m_GameSpeedBeforePause)
        .Add("m_EditorLanguage", &R::m_EditorLanguage)
        .Add("m_TextHelperTypeName", &R::m_TextHelperTypeName)
        .Add("m_VersionHelperTypeName", &R::m_VersionHelperTypeName)
        .Add("m_LogHelperTypeName", &R::m_LogHelperTypeName)
        .Add("m_CompressionHelperTypeName", &R::m_CompressionHelperTypeName)
        .Add("m_JsonHelperTypeName", &R::m_JsonHelperTypeName)
        .Add("m_FrameRate", &R::m_FrameRate)
        .Add("m_GameSpeed", &R::m_GameSpeed)
        .Add("m_RunInBackground", &R::m_RunInBackground)
        .Add("m_NeverSleep", &R::m_NeverSleep);
}

namespace QEL {
namespace {

// The engine's clocks may outgrow a float (after a huge game speed): saturate rather than overflow.
float ClockValue(double seconds)
{
    // The minimum is taken in double, because converting a double beyond float's range is
    // undefined behaviour.
    return static_cast<float>(std::min(seconds, static_cast<double>(std::numeric_limits<float>::max())));
}

} // namespace

// The three running totals go through ClockValue, since they grow without bound; the per-frame
// steps are copied directly.
void GameTime::StartFrame()
{
    time = ClockValue(Corvel::Time::GetTime());
    deltaTime = Corvel::Time::GetDeltaTime();
    fixedTime = ClockValue(Corvel::Time::GetFixedTime());
    unscaledDeltaTime = Corvel::Time::GetUnscaledDeltaTime();
    fixedDeltaTime = Corvel::Time::GetFixedDeltaTime();
    frameCount = static_cast<int>(Corvel::Time::GetFrameCount());
    unscaledTime = ClockValue(Corvel::Time::GetUnscaledTime());
}

namespace {

/// A helper instance of `typeName`, or null when the class is unknown or cannot be created. The
/// returned pointer shares ownership of the created object and points at its `I` part.
template <class I>
std::shared_ptr<I> CreateHelperInstance(const std::string& typeName, bool& found, bool& created)
{
    // Both flags are reset first, so each early return tells the caller how far it got: unknown
    // class, known but not creatable, or created.
    found = created = false;
    const Corvel::Type* type = Utility::Assembly::GetType(typeName);
    if (type == nullptr)
        return nullptr;
    found = true;
    if (!type->CanCreateInstance())
        return nullptr;
    std::shared_ptr<Corvel::Object> object(type->CreateInstance());
    if (!object)
        return nullptr;
    created = true;
    I* helper = dynamic_cast<I*>(object.get());
    if (helper == nullptr)
        throw Corvel::InvalidCastException("Unable to cast object of type '" + type->FullName() +
                                           "' to the helper interface.");
    // The aliasing constructor keeps the whole object alive through its original control block
    // while pointing at the interface part, which may lie at another address.
    return std::shared_ptr<I>(object, helper);
}

/// Text, compression and JSON helpers: a missing class leaves the slot unchanged, silently.
template <class I, class Set>
void InstallOptional(const std::string& typeName, Set set)
{
    // An empty type name switches the helper off without an error.
    if (typeName.empty())
        return;
    bool found = false, created = false;
    // The two flags are ignored here, but a class that exists and lacks the interface still throws
    // the cast exception.
    std::shared_ptr<I> helper = CreateHelperInstance<I>(typeName, found, created);
    if (helper)
        set(std::move(helper));
}

/// Version and log helpers: a missing class or instance is an error.
template <class I, class Set>
void InstallRequired(const std::string& typeName, const char* kind, Set set)
{
    if (typeName.empty())
        return;
    bool found = false, created = false;
    std::shared_ptr<I> helper = CreateHelperInstance<I>(typeName, found, created);
    // Unknown class is tested before failed creation, because an unknown class leaves both flags
    // false. Past both tests the helper is non-null.
    if (!found)
        throw GameFrameworkException(Utility::Text::Format("Can not find {0} helper type '{1}'.", kind, typeName));
    if (!created)
        throw GameFrameworkException(
            Utility::Text::Format("Can not create {0} helper instance '{1}'.", kind, typeName));
    set(std::move(helper));
}

} // namespace

void RootModule::OnCreate()
{
    GameFrameworkModuleBase::OnCreate();
    // Gives GameTime valid values before the first OnFrame.
    GameTime::StartFrame();

    InstallOptional<Utility::Text::ITextHelper>(m_TextHelperTypeName,
                                                [](auto h) { Utility::Text::SetTextHelper(std::move(h)); });
    InstallRequired<Version::IVersionHelper>(m_VersionHelperTypeName, "version",
                                             [](auto h) { Version::SetVersionHelper(std::move(h)); });
    // If this or the version helper throws, the rest of creation is skipped, including the engine
    // settings and the low-memory listener.
    InstallRequired<GameFrameworkLog::ILogHelper>(m_LogHelperTypeName, "log",
                                                  [](auto h) { GameFrameworkLog::SetLogHelper(std::move(h)); });
    InstallOptional<Utility::Compression::ICompressionHelper>(
        m_CompressionHelperTypeName, [](auto h) { Utility::Compression::SetCompressionHelper(std::move(h)); });
    InstallOptional<Utility::Json::IJsonHelper>(m_JsonHelperTypeName,
                                                [](auto h) { Utility::Json::SetJsonHelper(std::move(h)); });

    const float dpi = Corvel::Screen::GetDpi();
    Utility::Converter::SetScreenDpi(dpi <= 0.0f ? static_cast<float>(DefaultDpi) : dpi);

    Corvel::Application::SetTargetFrameRate(m_FrameRate);
    Corvel::Time::SetTimeScale(m_GameSpeed);
    Corvel::Application::SetRunInBackground(m_RunInBackground);
    Corvel::Screen::SetSleepTimeout(m_NeverSleep ? Corvel::Screen::NeverSleep : Corvel::Screen::SystemSetting);

    // Dropping an earlier listener first keeps a single registration if creation runs again.
    UnsubscribeLowMemory();
    // The listener captures a checked reference instead of the raw pointer, so a call that finds
    // no component does nothing.
    Corvel::Ref<RootModule> self(this);
    m_LowMemoryToken = Corvel::Application::AddLowMemoryListener([self] {
        if (RootModule* root = self.Get())
            root->OnLowMemory();
    });
}

void RootModule::OnFrame()
{
    GameTime::StartFrame();
    GameFrameworkModuleSystem::Update(Corvel::Time::GetDeltaTime(), Corvel::Time::GetUnscaledDeltaTime());
}

void RootModule::OnQuit()
{
    UnsubscribeLowMemory();
    Corvel::Routine::StopAll(this);
}

void RootModule::OnTeardown()
{
    // Also at removal, not only at quit: a restarted framework must not call a removed root.
    UnsubscribeLowMemory();
    // Comes after the listener is gone, so no low-memory call can reach modules while the managers
    // shut down.
    GameFrameworkModuleSystem::Shutdown();
}

void RootModule::UnsubscribeLowMemory()
{
    // Token 0 means no listener. Resetting it makes repeated calls harmless, as when quit is
    // followed by teardown.
    if (m_LowMemoryToken != 0) {
        Corvel::Application::RemoveLowMemoryListener(m_LowMemoryToken);
        m_LowMemoryToken = 0;
    }
}

void RootModule::OnLowMemory()
{
    // The pool releases its objects at once, while the resource module only sets flags for a later
    // frame, so its unload starts after the pool has let go. Either module may be absent.
    if (ObjectPoolModule* objectPool = GameModuleSystem::GetModule<ObjectPoolModule>())
        objectPool->ReleaseAllUnused();
    if (ResourceModule* resource = GameModuleSystem::GetModule<ResourceModule>())
        resource->RequestLowMemoryUnload();
}

void RootModule::SetFrameRate(int frameRate)
{
    m_FrameRate = frameRate;
    Corvel::Application::SetTargetFrameRate(frameRate);
}

void RootModule::SetGameSpeed(float gameSpeed)
{
    const float speed = gameSpeed >= 0.0f ? gameSpeed : 0.0f; // NaN too
    // Tested after the clamp: negative infinity has become 0 by now, so only positive infinity
    // throws, before the field or the engine is changed.
    if (std::isinf(speed))
        throw Corvel::ArgumentException("The game speed must be finite.", "gameSpeed");
    m_GameSpeed = speed;
    Corvel::Time::SetTimeScale(m_GameSpeed);
}

bool RootModule::IsNormalGameSpeed() const noexcept
{
    // The tolerance makes 1.005 count as normal, but not 1.02.
    return std::fabs(m_GameSpeed - 1.0f) < 0.01f;
}

void RootModule::SetRunInBackground(bool runInBackground)
{
    m_RunInBackground = runInBackground;
    Corvel::Application::SetRunInBackground(runInBackground);
}

void RootModule::SetNeverSleep(bool neverSleep)
{
    m_NeverSleep = neverSleep;
    Corvel::Screen::SetSleepTimeout(neverSleep ? Corvel::Screen::NeverSleep : Corvel::Screen::SystemSetting);
}

void RootModule::PauseGame()
{
    // A second pause must not overwrite the saved speed with 0, or resuming would leave the game
    // paused.
    if (IsGamePaused())
        return;
    m_GameSpeedBeforePause = m_GameSpeed;
    m_GameSpeed = 0.0f;
    Corvel::Time::SetTimeScale(0.0f);
}

void RootModule::ResumeGame()
{
    if (!IsGamePaused())
        return;
    // Pausing at speed 2 saves 2, and this restores it. If the speed reached 0 through
    // SetGameSpeed, the value saved by the last pause is used, or the initial one.
    SetGameSpeed(m_GameSpeedBeforePause);
}

void RootModule::ResetNormalGameSpeed()
{
    // A speed within the tolerance stays as it is. From a pause this goes straight to 1 and leaves
    // the saved speed untouched.
    if (IsNormalGameSpeed())
        return;
    m_GameSpeed = 1.0f;
    Corvel::Time::SetTimeScale(1.0f);
}

void RootModule::Shutdown()
{
    // The managers are not shut down here but in OnTeardown, when the component is removed.
    Corvel::Destroy(gameObject());
}

} // namespace QEL
