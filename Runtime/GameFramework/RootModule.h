#pragma once
/// The module component that starts and drives the framework: installs the pluggable helpers, applies
/// the application settings, ticks the manager registry every frame and shuts it down when removed.

#include <cstdint>
#include <string>

#include "GameFramework/GameFrameworkModuleBase.h"
#include "GameFramework/Localization/Language.h"

namespace QEL {

class RootModule : public GameFrameworkModuleBase
{
    CORVEL_REFLECT(RootModule)

public:
    /// Screen density used when the engine reports none.
    static constexpr int DefaultDpi = 96;

    [[nodiscard]] Language GetEditorLanguage() const noexcept { return m_EditorLanguage; }
    void SetEditorLanguage(Language language) noexcept { m_EditorLanguage = language; }

    [[nodiscard]] int GetFrameRate() const noexcept { return m_FrameRate; }
    /// Stores the rate and sets the engine's target frame rate.
    void SetFrameRate(int frameRate);

    [[nodiscard]] float GetGameSpeed() const noexcept { return m_GameSpeed; }
    /// Clamps a negative speed (or NaN) to 0, stores it and sets the engine's time scale. Throws
    /// `Corvel::ArgumentException` for an infinite speed and leaves the speed unchanged.
    void SetGameSpeed(float gameSpeed);
    [[nodiscard]] bool IsGamePaused() const noexcept { return m_GameSpeed <= 0.0f; }
    [[nodiscard]] bool IsNormalGameSpeed() const noexcept;

    [[nodiscard]] bool GetRunInBackground() const noexcept { return m_RunInBackground; }
    void SetRunInBackground(bool runInBackground);

    [[nodiscard]] bool GetNeverSleep() const noexcept { return m_NeverSleep; }
    /// Sleep timeout -1 (never) for true, -2 (system setting) for false.
    void SetNeverSleep(bool neverSleep);

    void PauseGame();
    void ResumeGame();
    void ResetNormalGameSpeed();

    /// Asks the engine to remove this component's scene object at the end of the frame.
    void Shutdown();

    [[nodiscard]] float GetGameSpeedBeforePause() const noexcept { return m_GameSpeedBeforePause; }

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnQuit() override;
    void OnTeardown() override;

private:
    void OnLowMemory();
    void UnsubscribeLowMemory();

    float m_GameSpeedBeforePause = 1.0f;
    Language m_EditorLanguage = Language::Unspecified;
    std::string m_TextHelperTypeName = "QEL.DefaultTextHelper";
    std::string m_VersionHelperTypeName = "QEL.DefaultVersionHelper";
    std::string m_LogHelperTypeName = "QEL.QELLogHelper";
    std::string m_CompressionHelperTypeName = "QEL.DefaultCompressionHelper";
    std::string m_JsonHelperTypeName = "QEL.DefaultJsonHelper";
    int m_FrameRate = 120;
    float m_GameSpeed = 1.0f;
    bool m_RunInBackground = true;
    bool m_NeverSleep = true;

    std::uint64_t m_LowMemoryToken = 0;
};

} // namespace QEL
