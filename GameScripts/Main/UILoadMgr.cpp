/*
 * Runs the launcher's loading screen, from its creation under the canvas to its destruction.
 * `Initialize` instantiates the template, `OnCreate` publishes the component as `s_Instance` and
 * connects the buttons, and the launcher stages then write status, progress and tips through that
 * instance. Decisions leave the screen as `GameEvent` messages, so the screen does not call the
 * stages that act on them. One message comes in the other way, `ShowNoticeRedPoint`, and its
 * listener must be removed again in `OnTeardown`. Template references are resolved on use through
 * `Required`, which throws with the field's name when one is empty.
 */
#include "GameScripts/Main/UILoadMgr.h"

#include "Engine/Core/Exception.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Storage/KeyValueStore.h"
#include "GameFramework/GameEvent/GameEvent.h"
#include "GameScripts/Main/MainEventDefine.h"

CORVEL_TYPE_FIELDS(GameMain::UILoadMgr, "GameMain.UILoadMgr", Corvel::Component)
{
    using M = GameMain::UILoadMgr;
    // The strings repeat the member names, and `Required` reports the same names in its errors, so
    // rename a member, its string here and the name at its uses together.
    fields.Add("Mask", &M::Mask);
    fields.Add("Tip", &M::Tip);
    fields.Add("Btn", &M::Btn);
    fields.Add("Agreement", &M::Agreement);
    fields.Add("EnterGameTip", &M::EnterGameTip);
    fields.Add("NoticeRedPoint", &M::NoticeRedPoint);
    fields.Add("TipMsg", &M::TipMsg);
    fields.Add("DownloadMsg", &M::DownloadMsg);
    fields.Add("TipApplyBtn", &M::TipApplyBtn);
    fields.Add("TipCancelBtn", &M::TipCancelBtn);
    fields.Add("SetBtn", &M::SetBtn);
    fields.Add("AnnouncementBtn", &M::AnnouncementBtn);
    fields.Add("ApplyAgreementBtn", &M::ApplyAgreementBtn);
    fields.Add("CancelAgreementBtn", &M::CancelAgreementBtn);
    fields.Add("UserAgreementBtn", &M::UserAgreementBtn);
    fields.Add("PrivateAgreementBtn", &M::PrivateAgreementBtn);
    fields.Add("StarGameBtn", &M::StarGameBtn);
    fields.Add("DownloadSlider", &M::DownloadSlider);
    fields.Add("AgreementToggle", &M::AgreementToggle);
}

namespace GameMain {

namespace {

constexpr const char* AgreementKey = "ShowAgreement";
constexpr const char* CheckAgreementTip = "请先勾选同意按钮";

/// The object a field refers to; a missing one fails with the field's name (the template is wrong).
template <class T>
T& Required(const Corvel::Ref<T>& ref, const char* field)
{
    T* value = ref.Get();
    if (value == nullptr)
        throw Corvel::InvalidOperationException(std::string("UILoadMgr: '") + field + "' is not set on the loading screen.");
    return *value;
}

void SetActive(const Corvel::Ref<Corvel::GameObject>& ref, const char* field, bool active)
{
    Required(ref, field).SetActive(active);
}

// A function-local static is built on first use, so an observer can be installed before other
// statics of the program exist. The returned reference lets the setter and `Show` work on the same
// object.
std::function<void(const std::string&)>& StatusObserver()
{
    static std::function<void(const std::string&)> observer;
    return observer;
}

} // namespace

void UILoadMgr::Internal::SetStatusObserver(std::function<void(const std::string&)> observer)
{
    StatusObserver() = std::move(observer);
}

void UILoadMgr::Initialize()
{
    // The guard looks for the name given to the copy further down; without that `SetName` a second
    // call could add a second screen.
    if (Corvel::GameObject::Find("UILoad") != nullptr)
        return;
    Corvel::Ref<Corvel::GameObject> original = Corvel::Resources::LoadTemplate("Load/UILoad");
    // A missing template is tolerated and leaves no screen behind, so callers of `Instance()` must
    // allow for null. A missing canvas, by contrast, throws.
    if (original.Get() == nullptr)
        return;
    Corvel::GameObject* canvas = Corvel::GameObject::Find("UICanvas");
    if (canvas == nullptr)
        throw Corvel::InvalidOperationException("UILoadMgr: the scene object 'UICanvas' is required for the loading screen.");
    Corvel::GameObject* copy = Corvel::Instantiate(original.Get(), canvas->transform());
    copy->SetName("UILoad");
    // The last sibling is drawn over its siblings on the canvas, which puts the loading screen in
    // front.
    copy->transform()->SetAsLastSibling();
}

void UILoadMgr::OnCreate()
{
    s_Instance = this;
    // Resolves the button and attaches a member function of this screen. A button missing from the
    // template therefore fails while the screen is created, not at the first click. The two tip
    // buttons are left out because `ShowTip` gives them new listeners for each message.
    auto wire = [](const Corvel::Ref<Corvel::Button>& button, const char* field, UILoadMgr* self, void (UILoadMgr::*handler)()) {
        Required(button, field).onClick.AddListener(Corvel::Delegate<void()>(self, handler));
    };
    wire(SetBtn, "SetBtn", this, &UILoadMgr::OnSetBtn);
    wire(AnnouncementBtn, "AnnouncementBtn", this, &UILoadMgr::OnAnnouncementBtn);
    wire(ApplyAgreementBtn, "ApplyAgreementBtn", this, &UILoadMgr::OnApplyAgreementBtn);
    wire(CancelAgreementBtn, "CancelAgreementBtn", this, &UILoadMgr::OnCancelAgreementBtn);
    wire(UserAgreementBtn, "UserAgreementBtn", this, &UILoadMgr::OnUserAgreementBtn);
    wire(PrivateAgreementBtn, "PrivateAgreementBtn", this, &UILoadMgr::OnPrivateAgreementBtn);
    wire(StarGameBtn, "StarGameBtn", this, &UILoadMgr::OnStarGameBtn);
    // Keeps the result of the registration, so that `OnTeardown` removes the listener only if it
    // was added.
    m_Listening = QEL::GameEvent::AddEventListener(MainEventDefine::ShowNoticeRedPoint,
                                                   QEL::Action<>(this, &UILoadMgr::OnShowNoticeRedPoint));
}

void UILoadMgr::OnTeardown()
{
    if (m_Listening) {
        // The delegate is built anew from the same object and method as in `OnCreate`; the two
        // must stay the same for the removal to match the registration.
        QEL::GameEvent::RemoveEventListener(MainEventDefine::ShowNoticeRedPoint,
                                            QEL::Action<>(this, &UILoadMgr::OnShowNoticeRedPoint));
        m_Listening = false;
    }
    // Clears the shared reference only while it still names this screen. If a newer screen has
    // taken it over in its own `OnCreate`, that one stays reachable.
    if (s_Instance.Get() == this)
        s_Instance = nullptr;
}

void UILoadMgr::Show(const std::optional<std::string>& msg)
{
    // An empty string is still a value: it blanks the status line and reaches the observer. Only
    // nullopt leaves both alone.
    if (msg.has_value()) {
        Required(DownloadMsg, "DownloadMsg").SetText(*msg);
        // Calling an empty `std::function` throws `std::bad_function_call`, hence the test first.
        if (StatusObserver())
            StatusObserver()(*msg);
    }
    if (!gameObject()->activeSelf())
        gameObject()->SetActive(true);
}

void UILoadMgr::ShowProgress(float progress)
{
    Required(DownloadSlider, "DownloadSlider").SetValue(progress);
}

void UILoadMgr::ShowTip(const std::string& message, std::function<void()> apply, std::function<void()> cancel)
{
    // Activates the root first, since a tip under an inactive parent would stay invisible. The
    // status text is kept.
    Show(std::nullopt);
    SetActive(Tip, "Tip", true);
    Required(TipMsg, "TipMsg").SetText(message);
    Corvel::Button& applyButton = Required(TipApplyBtn, "TipApplyBtn");
    Corvel::Button& cancelButton = Required(TipCancelBtn, "TipCancelBtn");
    // Drops the callbacks of the previous tip; otherwise one click would run the old and the new
    // action together.
    applyButton.onClick.RemoveAllListeners();
    cancelButton.onClick.RemoveAllListeners();
    // This copy has to come before `apply` is moved into its listener below, or the cancel button
    // would receive a moved-from function. With both callbacks null, neither button gets a
    // listener.
    if (!cancel)
        cancel = apply;
    if (apply)
        (void)applyButton.onClick.AddListener([apply = std::move(apply)] { apply(); });
    if (cancel)
        (void)cancelButton.onClick.AddListener([cancel = std::move(cancel)] { cancel(); });
}

void UILoadMgr::HideTip()
{
    SetActive(Tip, "Tip", false);
}

void UILoadMgr::ShowAgreement()
{
    // Takes the same way out as an accepted agreement, through `InitPackage`, without opening the
    // panel or reading the stored key.
    InitPackage();
}

void UILoadMgr::InitPackage()
{
    QEL::GameEvent::Send(MainEventDefine::ApplyAgreement);
}

void UILoadMgr::CloseMask()
{
    SetActive(Mask, "Mask", false);
}

void UILoadMgr::OnHotfixEnd()
{
    SetActive(Btn, "Btn", true);
    SetActive(EnterGameTip, "EnterGameTip", true);
    Required(StarGameBtn, "StarGameBtn").gameObject()->SetActive(true);
    Required(DownloadSlider, "DownloadSlider").gameObject()->SetActive(false);
    // The red point goes off before the notice request, so a `ShowNoticeRedPoint` raised in answer
    // to it is not wiped out afterwards.
    SetActive(NoticeRedPoint, "NoticeRedPoint", false);
    QEL::GameEvent::Send(MainEventDefine::GetNotice, false);
}

void UILoadMgr::Hide()
{
    // The object survives, and a later `Show` or `ShowTip` brings it back.
    gameObject()->SetActive(false);
}

void UILoadMgr::Destory()
{
    if (m_IsDestroy)
        return;
    // Set before the destroy call, so a repeated or nested call returns early and `IsDestroy`
    // already reports true.
    m_IsDestroy = true;
    Corvel::Destroy(gameObject());
}

void UILoadMgr::OnSetBtn()
{
    QEL::GameEvent::Send(MainEventDefine::OpenSetting);
}

void UILoadMgr::OnAnnouncementBtn()
{
    SetActive(NoticeRedPoint, "NoticeRedPoint", false);
    // Sends true for a request made by the player's click, where `OnHotfixEnd` sends false.
    QEL::GameEvent::Send(MainEventDefine::GetNotice, true);
}

void UILoadMgr::OnApplyAgreementBtn()
{
    if (Required(AgreementToggle, "AgreementToggle").GetIsOn()) {
        // The key doubles as the stored value. It is saved before the event goes out, so the
        // consent is already recorded when listeners react.
        Corvel::KeyValueStore::SetString(AgreementKey, AgreementKey);
        Corvel::KeyValueStore::Save();
        SetActive(Agreement, "Agreement", false);
        InitPackage();
        return;
    }
    // With a null cancel callback both buttons run this lambda and close the tip. It looks the
    // screen up again instead of capturing `this`, so it does nothing once the screen is gone.
    ShowTip(CheckAgreementTip, [] {
        if (UILoadMgr* screen = Instance())
            screen->HideTip();
    }, nullptr);
}

void UILoadMgr::OnCancelAgreementBtn()
{
    Corvel::Application::Quit();
}

void UILoadMgr::OnUserAgreementBtn()
{
    // The page name brings the slash, which is why the site address must end without one.
    Corvel::Application::OpenURL(s_AgreementSite + "/pmoq_yh.html");
}

void UILoadMgr::OnPrivateAgreementBtn()
{
    Corvel::Application::OpenURL(s_AgreementSite + "/pmoq_ys.html");
}

void UILoadMgr::OnStarGameBtn()
{
    QEL::GameEvent::Send(MainEventDefine::HotfixEnd);
}

void UILoadMgr::OnShowNoticeRedPoint()
{
    SetActive(NoticeRedPoint, "NoticeRedPoint", true);
}

} // namespace GameMain
