#pragma once
/// Plays the splash video on the start scene and lets the player skip it with a double tap. The splash
/// object is the scene object "UISplash", or a copy of the template "Splash/UISplash" made under
/// "UIRoot/UICanvas"; its video player plays on the "UICamera" camera unless it has a camera of its own.

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Ref.h"
#include "Engine/Tasks/Task.h"
#include "Engine/Video/VideoPlayer.h"

class UISplashMgr : public Corvel::Component
{
public:
    /// The live component; null without one.
    [[nodiscard]] static UISplashMgr* Instance() noexcept { return s_Instance.Get(); }

    /// Plays the video to its end (or a skip), polling every 100 ms of real frame time, then destroys
    /// the splash object. Finishes at once without a splash (no object and no template or canvas). A
    /// splash object without a video player, or no "UICamera" for a player without a camera, ends the
    /// task with `MissingComponentException`.
    Corvel::Task<> ShowSplash();
    /// Stops the video; `ShowSplash` ends at its next poll.
    void Close();

    // Set on the scene (or found at play time).
    Corvel::Ref<Corvel::GameObject> UISplash;
    Corvel::Ref<Corvel::VideoPlayer> VideoPlayer;
    /// Two primary-button presses less than this many seconds of game time apart stop the video.
    float DoubleClickThreshold = 0.3f;

protected:
    void OnCreate() override;
    /// The double-tap skip.
    void OnFrame() override;

private:
    CORVEL_REFLECT(UISplashMgr)

    static inline Corvel::Ref<UISplashMgr> s_Instance;
    float _lastClickTime = 0.0f;
};
