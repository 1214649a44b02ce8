/*
 * Plays the splash video and waits in a coroutine until it ends. `ShowSplash` finds or creates the
 * splash object, completes its player and camera, starts playback and then polls. A double press
 * seen by `OnFrame` calls `Close`, which merely stops the player; the poll notices this and
 * destroys the splash object. The two paths share nothing but the `VideoPlayer` field, so skipping
 * and a normal end share one cleanup.
 */
#include "GameScripts/Main/UISplashMgr.h"

#include "Engine/Core/Exception.h"
#include "Engine/Input/Input.h"
#include "Engine/Render/Camera.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Tasks/Awaitables.h"

CORVEL_TYPE_FIELDS(UISplashMgr, "UISplashMgr", Corvel::Component)
{
    fields.Add("UISplash", &UISplashMgr::UISplash);
    fields.Add("VideoPlayer", &UISplashMgr::VideoPlayer);
    fields.Add("DoubleClickThreshold", &UISplashMgr::DoubleClickThreshold);
}

void UISplashMgr::OnCreate()
{
    s_Instance = this;
}

void UISplashMgr::OnFrame()
{
    if (!Corvel::Input::GetMouseButtonDown(0))
        return;
    const auto now = static_cast<float>(Corvel::Time::GetTime());
    // With the default threshold of 0.3, presses at 5.0 and 5.2 seconds stop the video, while
    // presses at 5.0 and 5.4 do not. The time is stored after the test, so a press is compared
    // with the one just before it.
    if (now - _lastClickTime < DoubleClickThreshold)
        Close();
    _lastClickTime = now;
}

void UISplashMgr::Close()
{
    if (Corvel::VideoPlayer* player = VideoPlayer.Get())
        player->Stop();
}

Corvel::Task<> UISplashMgr::ShowSplash()
{
    // An object set on the component wins, then one found in the scene, then a copy of the
    // template.
    if (UISplash.Get() == nullptr) {
        Corvel::GameObject* found = Corvel::GameObject::Find("UISplash");
        if (found == nullptr) {
            Corvel::Ref<Corvel::GameObject> original = Corvel::Resources::LoadTemplate("Splash/UISplash");
            Corvel::GameObject* canvas = Corvel::GameObject::Find("UIRoot/UICanvas");
            if (original.Get() == nullptr || canvas == nullptr)
                co_return;
            found = Corvel::Instantiate(original.Get(), canvas->transform());
            if (found == nullptr || !found->IsInScene())
                co_return;
            found->SetName("UISplash");
            found->transform()->SetAsLastSibling();
        }
        // Kept in the field because the player lookup and the final destroy both go through it.
        UISplash = found;
    }
    if (VideoPlayer.Get() == nullptr) {
        VideoPlayer = UISplash.Get()->GetComponent<Corvel::VideoPlayer>();
        if (VideoPlayer.Get() == nullptr)
            throw Corvel::MissingComponentException("UISplashMgr: the splash object '" + UISplash.Get()->GetName() +
                                                    "' has no video player.");
    }
    if (VideoPlayer.Get()->GetTargetCamera() == nullptr) {
        Corvel::GameObject* cameraObject = Corvel::GameObject::Find("UICamera");
        Corvel::Camera* camera = cameraObject != nullptr ? cameraObject->GetComponent<Corvel::Camera>() : nullptr;
        if (camera == nullptr)
            throw Corvel::MissingComponentException("UISplashMgr: the splash needs a 'UICamera' object with a camera.");
        VideoPlayer.Get()->SetTargetCamera(camera);
    }
    VideoPlayer.Get()->Play();
    // The component (and its fields) may go while the video plays: read them afresh after each poll.
    Corvel::Ref<UISplashMgr> self(this);
    while (true) {
        UISplashMgr* live = self.Get();
        // Ends when the component or the player is gone, or when playback stops, be it at the
        // video's end or through `Close`.
        if (live == nullptr || live->VideoPlayer.Get() == nullptr || !live->VideoPlayer.Get()->IsPlaying())
            break;
        auto poll = Corvel::Delay(0.1, Corvel::TimeKind::Real);
        co_await poll;
    }
    // After an await `this` may be dangling, so the cleanup goes through the checked reference
    // too.
    if (UISplashMgr* live = self.Get(); live != nullptr && live->UISplash.Get() != nullptr)
        Corvel::Destroy(live->UISplash.Get());
}
