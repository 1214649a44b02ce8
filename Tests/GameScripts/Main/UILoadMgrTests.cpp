// The loading screen: status line, the single tip dialog, the agreement panel and the bus events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Resources/Resources.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Storage/KeyValueStore.h"
#include "GameFramework/GameEvent/EventDispatcher.h"
#include "GameFramework/GameEvent/GameEvent.h"
#include "GameScripts/Main/MainEventDefine.h"
#include "GameScripts/Main/UILoadMgr.h"
#include "Tests/Support/FrameworkFixture.h"
#include "Tests/Support/TempDir.h"

namespace {

using GameMain::MainEventDefine;
using GameMain::UILoadMgr;

/// Listeners of an event id on the bus.
std::size_t ListenerCount(int eventType)
{
    const QEL::EventDelegateData* data = QEL::EventDispatcher::Find(eventType);
    // An id that Find does not know counts as zero listeners.
    return data != nullptr ? data->Listeners().size() : 0;
}

/// Records the bus events the screen sends.
class EventLog
{
public:
    EventLog()
    {
        // The callbacks capture this, so the log must stay where it is while registered and has to
        // leave the bus before it is gone.
        for (const int id : {MainEventDefine::HotfixEnd, MainEventDefine::ApplyAgreement, MainEventDefine::OpenSetting})
            QEL::GameEvent::AddEventListener(id, QEL::Action<>(this, id, [this, id] { Events.push_back(std::to_string(id)); }));
        QEL::GameEvent::AddEventListener(MainEventDefine::GetNotice, QEL::Action<bool>(this, &EventLog::OnNotice));
    }
    ~EventLog()
    {
        // The removal passes the same owner and id with an empty body, so it relies on those two,
        // not on the callable, to name the listener. The ids must match those of the constructor.
        for (const int id : {MainEventDefine::HotfixEnd, MainEventDefine::ApplyAgreement, MainEventDefine::OpenSetting})
            QEL::GameEvent::RemoveEventListener(id, QEL::Action<>(this, id, [] {}));
        QEL::GameEvent::RemoveEventListener(MainEventDefine::GetNotice, QEL::Action<bool>(this, &EventLog::OnNotice));
    }
    // The flag goes into the entry, so a notice request with true and one with false stay
    // distinguishable, as in "500001 true".
    void OnNotice(bool value) { Events.push_back(std::to_string(MainEventDefine::GetNotice) + (value ? " true" : " false")); }
    std::vector<std::string> Events;
};

// Gives each test a fresh loading screen made from the shipped resources, with stored values kept
// in temporary roots.
class UILoadMgrTests : public QELTest::FrameworkFixture
{
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        Corvel::Resources::SetRoot(std::string(CORVEL_CONTENT_DIR) + "/Resources");
        (void)Corvel::GameObject::Create("UICanvas");
        // Needs the resource root and the "UICanvas" object from the lines above, since the screen
        // is placed under that canvas.
        UILoadMgr::Initialize();
        m_Screen = UILoadMgr::Instance();
        ASSERT_NE(m_Screen, nullptr);
    }

    [[nodiscard]] std::string Status() const { return m_Screen->DownloadMsg.Get()->GetText(); }
    [[nodiscard]] bool TipShown() const { return m_Screen->Tip.Get()->activeSelf(); }
    [[nodiscard]] std::string TipText() const { return m_Screen->TipMsg.Get()->GetText(); }

    Corvel::Testing::TempStorageRoots m_Roots;
    // Not owned: the screen goes with its game object, and the pointer must not be used once a
    // frame has run after Destory().
    UILoadMgr* m_Screen = nullptr;
};

TEST_F(UILoadMgrTests, InitializeMakesOneScreenUnderTheCanvas)
{
    EXPECT_EQ(m_Screen->gameObject()->GetName(), "UILoad");
    EXPECT_EQ(m_Screen->transform()->GetParent(), Corvel::GameObject::Find("UICanvas")->transform());
    UILoadMgr::Initialize();
    EXPECT_EQ(UILoadMgr::Instance(), m_Screen);
    // The child count catches a second screen that Instance() alone would not reveal.
    EXPECT_EQ(Corvel::GameObject::Find("UICanvas")->transform()->childCount(), 1);
}

TEST_F(UILoadMgrTests, ShowWithoutTextKeepsItAndActivatesTheScreen)
{
    m_Screen->Show("初始化资源中...");
    m_Screen->Hide();
    EXPECT_FALSE(m_Screen->gameObject()->activeSelf());
    // A null text means "leave the line alone": the status from before Hide() is still there, and
    // only the object becomes active again.
    m_Screen->Show(std::nullopt);
    EXPECT_TRUE(m_Screen->gameObject()->activeSelf());
    EXPECT_EQ(Status(), "初始化资源中...");
    m_Screen->ShowProgress(0.25f);
    EXPECT_FLOAT_EQ(m_Screen->DownloadSlider.Get()->GetValue(), 0.25f);
}

TEST_F(UILoadMgrTests, ANewTipReplacesTheShownOneAndANullCancelRunsApply)
{
    std::vector<std::string> calls;
    m_Screen->ShowTip("first", [&] { calls.push_back("apply 1"); }, [&] { calls.push_back("cancel 1"); });
    m_Screen->ShowTip("second", [&] { calls.push_back("apply 2"); }, nullptr);
    EXPECT_TRUE(TipShown());
    EXPECT_EQ(TipText(), "second");
    m_Screen->TipApplyBtn.Get()->Press();
    m_Screen->TipCancelBtn.Get()->Press();
    // The first entry comes from the apply button, the second from the cancel button, whose null
    // action falls back to apply. A handler left over from the first tip would add "apply 1" or
    // "cancel 1".
    EXPECT_EQ(calls, (std::vector<std::string>{"apply 2", "apply 2"}));
    // The buttons leave the tip up; the actions decide.
    EXPECT_TRUE(TipShown());
    m_Screen->HideTip();
    EXPECT_FALSE(TipShown());
}

TEST_F(UILoadMgrTests, AgreementNeedsTheToggle)
{
    EventLog log;
    m_Screen->Agreement.Get()->SetActive(true);

    // Off: a tip whose buttons both hide it; nothing is stored or sent.
    for (Corvel::Button* button : {m_Screen->TipApplyBtn.Get(), m_Screen->TipCancelBtn.Get()}) {
        // Each round presses again because the previous one hid the tip, so both of its buttons
        // are tried from the same state.
        m_Screen->ApplyAgreementBtn.Get()->Press();
        EXPECT_TRUE(TipShown());
        EXPECT_EQ(TipText(), "请先勾选同意按钮");
        button->Press();
        EXPECT_FALSE(TipShown());
    }
    EXPECT_FALSE(Corvel::KeyValueStore::HasKey("ShowAgreement"));
    EXPECT_TRUE(log.Events.empty());
    EXPECT_TRUE(m_Screen->Agreement.Get()->activeSelf());

    // On: stored and saved, the panel goes, the agreement event is sent.
    m_Screen->AgreementToggle.Get()->SetIsOn(true);
    m_Screen->ApplyAgreementBtn.Get()->Press();
    EXPECT_EQ(Corvel::KeyValueStore::GetString("ShowAgreement"), "ShowAgreement");
    // Not dirty means the key was also saved; setting it alone would satisfy the check before this
    // one.
    EXPECT_FALSE(Corvel::KeyValueStore::IsDirty());
    EXPECT_FALSE(m_Screen->Agreement.Get()->activeSelf());
    EXPECT_EQ(log.Events, std::vector<std::string>{"500003"});

    // The launcher's step sends it at once.
    m_Screen->ShowAgreement();
    // The log accumulates: one entry from the button and one from ShowAgreement(), called with the
    // key already stored.
    EXPECT_EQ(log.Events, (std::vector<std::string>{"500003", "500003"}));
}

TEST_F(UILoadMgrTests, TitleButtonsSendTheirEvents)
{
    EventLog log;
    m_Screen->OnHotfixEnd();
    EXPECT_TRUE(m_Screen->Btn.Get()->activeSelf());
    EXPECT_TRUE(m_Screen->EnterGameTip.Get()->activeSelf());
    EXPECT_FALSE(m_Screen->DownloadSlider.Get()->gameObject()->activeSelf());
    // Sent over the bus and not called on the screen, so this also shows that the screen listens
    // for it.
    QEL::GameEvent::Send(MainEventDefine::ShowNoticeRedPoint);
    EXPECT_TRUE(m_Screen->NoticeRedPoint.Get()->activeSelf());
    m_Screen->AnnouncementBtn.Get()->Press();
    EXPECT_FALSE(m_Screen->NoticeRedPoint.Get()->activeSelf());
    m_Screen->SetBtn.Get()->Press();
    m_Screen->StarGameBtn.Get()->Press();
    // Compared in order. ShowNoticeRedPoint leaves no entry because EventLog does not listen for
    // it.
    EXPECT_EQ(log.Events, (std::vector<std::string>{"500001 false", "500001 true", "500004", "500000"}));
}

TEST_F(UILoadMgrTests, DestroyedScreenLeavesTheBus)
{
    // Counted while the screen is still listening, so the later check works whatever else is on
    // the bus.
    const std::size_t before = ListenerCount(MainEventDefine::ShowNoticeRedPoint);
    m_Screen->Destory();
    // The repeated call must do no harm: no error is logged and exactly one listener is gone
    // afterwards.
    m_Screen->Destory();
    EXPECT_TRUE(m_Screen->IsDestroy());
    Corvel::Application::RunFrames(1); // the object goes at the end of the frame
    EXPECT_EQ(UILoadMgr::Instance(), nullptr);
    EXPECT_EQ(Corvel::GameObject::Find("UILoad"), nullptr);
    EXPECT_EQ(ListenerCount(MainEventDefine::ShowNoticeRedPoint), before - 1);
    QEL::GameEvent::Send(MainEventDefine::ShowNoticeRedPoint); // reaches nothing that is gone
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

} // namespace
