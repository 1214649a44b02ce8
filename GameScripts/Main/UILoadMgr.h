#pragma once
/// The launcher's loading screen: a status line, a progress slider, one modal tip with an apply and a
/// cancel button, an agreement panel and the title-screen buttons. A component on the root of the
/// template "Load/UILoad"; its fields refer to the template's objects. Every stage writes to it through
/// `Instance()`; the game code keeps using it after the hand-over and removes it. Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Ref.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Slider.h"
#include "Engine/UI/Text.h"
#include "Engine/UI/Toggle.h"
#include "GameFramework/GameEvent/AnyDelegate.h"

namespace GameMain {

class UILoadMgr : public Corvel::Component
{
public:
    /// The live screen; null before `Initialize` created one and once it is destroyed.
    [[nodiscard]] static UILoadMgr* Instance() noexcept { return s_Instance.Get(); }

    /// Creates the screen unless a scene object "UILoad" exists: the template "Load/UILoad" (nothing
    /// without it) instantiated as the last child of the scene object "UICanvas". No "UICanvas" throws
    /// `InvalidOperationException`.
    static void Initialize();

    /// Sets the status line (nullopt keeps the text) and activates the screen's object.
    void Show(const std::optional<std::string>& msg);
    /// Sets the slider's value (0 to 1).
    void ShowProgress(float progress);
    /// Shows the one tip: `Show(nullopt)`, activates `Tip`, sets its message, replaces the listeners of
    /// both buttons with `apply` and `cancel` (`apply` on both when `cancel` is null). The buttons do not
    /// hide the tip by themselves.
    void ShowTip(const std::string& message, std::function<void()> apply, std::function<void()> cancel);
    void HideTip();
    /// Passes the agreement step: sends `ApplyAgreement` at once.
    void ShowAgreement();
    void CloseMask();
    /// The title screen: buttons, hint and start button on; slider and red point off; sends `GetNotice`
    /// with false.
    void OnHotfixEnd();
    /// Deactivates the screen's object.
    void Hide();
    /// Destroys the screen's object once.
    void Destory();

    [[nodiscard]] bool IsDestroy() const noexcept { return m_IsDestroy; }

    /// The publisher's site address the agreement pages are read from (ends without "/").
    static void SetAgreementSite(std::string site) { s_AgreementSite = std::move(site); }
    [[nodiscard]] static const std::string& GetAgreementSite() noexcept { return s_AgreementSite; }

    struct Internal
    {
        /// Called with every status text `Show` sets (tests, benchmarks); null removes it.
        static void SetStatusObserver(std::function<void(const std::string&)> observer);
    };

    // Set on the template.
    Corvel::Ref<Corvel::GameObject> Mask;
    Corvel::Ref<Corvel::GameObject> Tip;
    Corvel::Ref<Corvel::GameObject> Btn;
    Corvel::Ref<Corvel::GameObject> Agreement;
    Corvel::Ref<Corvel::GameObject> EnterGameTip;
    Corvel::Ref<Corvel::GameObject> NoticeRedPoint;
    Corvel::Ref<Corvel::Text> TipMsg;
    Corvel::Ref<Corvel::Text> DownloadMsg;
    Corvel::Ref<Corvel::Button> TipApplyBtn;
    Corvel::Ref<Corvel::Button> TipCancelBtn;
    Corvel::Ref<Corvel::Button> SetBtn;
    Corvel::Ref<Corvel::Button> AnnouncementBtn;
    Corvel::Ref<Corvel::Button> ApplyAgreementBtn;
    Corvel::Ref<Corvel::Button> CancelAgreementBtn;
    Corvel::Ref<Corvel::Button> UserAgreementBtn;
    Corvel::Ref<Corvel::Button> PrivateAgreementBtn;
    Corvel::Ref<Corvel::Button> StarGameBtn;
    Corvel::Ref<Corvel::Slider> DownloadSlider;
    Corvel::Ref<Corvel::Toggle> AgreementToggle;

protected:
    /// Sets `Instance`, wires the buttons and listens for `ShowNoticeRedPoint`.
    void OnCreate() override;
    /// Stops listening, so that the bus never reaches a removed screen.
    void OnTeardown() override;

private:
    CORVEL_REFLECT(UILoadMgr)

    void InitPackage();
    void OnSetBtn();
    void OnAnnouncementBtn();
    void OnApplyAgreementBtn();
    void OnCancelAgreementBtn();
    void OnUserAgreementBtn();
    void OnPrivateAgreementBtn();
    void OnStarGameBtn();
    void OnShowNoticeRedPoint();

    static inline Corvel::Ref<UILoadMgr> s_Instance;
    static inline std::string s_AgreementSite = "https://www.example.com";
    bool m_IsDestroy = false;
    bool m_Listening = false;
};

} // namespace GameMain
