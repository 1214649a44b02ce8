/*
 * Carries a window from template load to destruction. InternalLoad starts the load and stores a
 * callback; OnAssetLoaded instantiates the template under the UI root, sets up its root canvas,
 * marks the window prepared and runs the callback. SetDepth and SetVisible need that canvas and do
 * nothing before it exists; both pass their change on to the child widgets. InternalDestroy ends
 * the cycle, and its m_Destroyed flag stops late load completions and a SetVisible call whose
 * listener closed the window.
 */
#include "GameFramework/UI/UIWindow.h"

#include "Engine/Packages/PackageSystem.h"
#include "GameFramework/GameEvent/GameEvent.h"
#include "GameFramework/GameEvent/QELEventDefine.h"
#include "GameFramework/UI/UIModule.h"
#include "GameFramework/UI/UIWidget.h"
#include "GameModule.h"

CORVEL_TYPE(QEL::UIWindow, "QEL.UIWindow", QEL::UIBase)

namespace QEL {
namespace {

/// Every canvas of the subtree (inactive objects included), in hierarchy order.
void CollectCanvases(const Corvel::Transform* t, std::vector<Corvel::Ref<Corvel::Canvas>>& out)
{
    // The root's own canvas is collected too, which is why SetDepth skips it. The order found here
    // decides the k each nested canvas gets there.
    for (Corvel::Canvas* c : t->gameObject()->GetComponents<Corvel::Canvas>())
        out.emplace_back(c);
    for (int i = 0; i < t->childCount(); ++i)
        CollectCanvases(t->GetChild(i), out);
}

} // namespace

Corvel::RectTransform* UIWindow::GetRectTransform() const
{
    Corvel::GameObject* node = _sceneNode.Get();
    return node ? node->GetComponent<Corvel::RectTransform>() : nullptr;
}

int UIWindow::GetDepth() const
{
    const Corvel::Canvas* canvas = _canvas.Get();
    return canvas ? canvas->GetSortingOrder() : 0;
}

void UIWindow::SetDepth(int depth)
{
    Corvel::Canvas* canvas = _canvas.Get();
    // m_AppliedDepth is compared rather than the canvas's order: the order is 0 after loading, and
    // a first depth of 0 must still number the nested canvases.
    if (!canvas || depth == m_AppliedDepth)
        return;
    m_AppliedDepth = depth;
    canvas->SetSortingOrder(depth);
    int k = 0;
    for (const auto& ref : _childCanvas) {
        Corvel::Canvas* child = ref.Get();
        if (!child || child == canvas)
            continue;
        // Counts live nested canvases, so a destroyed one leaves no gap. At depth 2100 they get
        // 2105, 2110 and so on; the 19th gets 2195, the last value below the next window's 2200.
        ++k;
        child->SetSortingOrder(depth + NestedCanvasStep * k);
    }
    // Runs after the loop because a widget made over part of the instance may have canvases in
    // _childCanvas as well; its kept offset then replaces the 5k step. Widgets instantiated after
    // the load are reached only here.
    for (const auto& widget : ListChild)
        widget->ReapplyCanvasOrders();
}

bool UIWindow::GetVisible() const
{
    const Corvel::Canvas* canvas = _canvas.Get();
    return canvas && canvas->gameObject()->GetLayer() == WINDOW_SHOW_LAYER;
}

void UIWindow::SetVisible(bool value)
{
    Corvel::Canvas* canvas = _canvas.Get();
    if (!canvas)
        return;
    const int layer = value ? WINDOW_SHOW_LAYER : WINDOW_HIDE_LAYER;
    Corvel::GameObject* object = canvas->gameObject();
    if (object->GetLayer() == layer)
        return;
    // The layer changes before the event goes out, so a listener reading GetVisible sees the new
    // state, and a repeated call with the same value stops at the check above.
    object->SetLayer(layer);
    // A listener may close the window: keep it alive to the end of this call.
    const std::shared_ptr<UIWindow> keep = weak_from_this().lock();
    GameEvent::Send(value ? QELEventDefine::OnUIShow : QELEventDefine::OnUIHide, Corvel::Type::Of(*this));
    // A listener may have closed the window meanwhile.
    if (m_Destroyed)
        return;
    // Passing true does not force a widget to show: one hidden by HideUI ignores it.
    for (const auto& widget : ListChild)
        widget->SetVisible(value);
    SetInteractable(value);
}

bool UIWindow::GetInteractable() const
{
    const Corvel::GraphicRaycaster* raycaster = _raycaster.Get();
    return raycaster && raycaster->GetEnabled();
}

void UIWindow::SetInteractable(bool value)
{
    if (Corvel::GraphicRaycaster* raycaster = _raycaster.Get())
        raycaster->SetEnabled(value);
}

// A missing handle counts as done, so nobody waits on a window whose package was absent or that
// was destroyed. Done does not mean prepared; a failed load ends here too.
bool UIWindow::IsLoadDone() const { return !Handle || Handle->IsDone(); }

void UIWindow::Init(std::string name, int layer, bool fullScreen, std::string assetName)
{
    WindowName = std::move(name);
    WindowLayer = layer;
    FullScreen = fullScreen;
    AssetName = std::move(assetName);
}

void UIWindow::TryInvoke(PrepareCallback callback)
{
    // After preparation the callback runs inside this call and is not stored. Before it, the
    // latest callback wins and an earlier pending one is dropped without running.
    if (IsPrepare) {
        if (callback)
            callback(this);
    } else {
        _prepareCallback = std::move(callback);
    }
}

void UIWindow::InternalLoad(const std::string& location, PrepareCallback callback)
{
    // A second call returns here without storing its callback; TryInvoke is the way to replace the
    // callback of a running load.
    if (Handle || m_Destroyed)
        return;
    _prepareCallback = std::move(callback);
    const std::shared_ptr<Corvel::AssetPackage> package = Corvel::PackageSystem::GetDefaultPackage();
    if (!package)
        return; // no handle: the open operation fails and the window stays unprepared
    // Handle is assigned before the completion is registered because OnAssetLoaded compares its
    // argument with it and ignores a handle that differs.
    Handle = package->LoadAssetAsync(location);
    Handle->AddCompleted(Corvel::AssetHandle::CompletedCallback(this, &UIWindow::OnAssetLoaded));
}

void UIWindow::OnAssetLoaded(Corvel::AssetHandle& handle)
{
    if (m_Destroyed || &handle != Handle.get())
        return;
    // The prepare callback may close the window: keep it alive to the end of this step.
    const std::shared_ptr<UIWindow> keep = weak_from_this().lock();
    // A failed load leaves IsPrepare false and the pending callback unrun.
    if (!handle.GetAssetObject())
        return;
    UIModule* ui = ::GameModule::UI();
    Corvel::Transform* root = ui ? ui->UIRoot() : nullptr;
    Corvel::GameObject* instance = handle.InstantiateSync(root);
    if (!instance)
        return;
    // Recorded before the canvas check, so InternalDestroy can still remove the instance when the
    // missing canvas throws.
    _sceneNode = instance;
    if (auto* rect = instance->GetComponent<Corvel::RectTransform>())
        rect->SetLocalPosition(Corvel::Vector3::Zero());
    else
        instance->transform()->SetLocalPosition(Corvel::Vector3::Zero());
    SetAssetReference(AssetReference::BindAssetReference(instance));

    Corvel::Canvas* canvas = instance->GetComponent<Corvel::Canvas>();
    _canvas = canvas;
    if (!canvas)
        throw Corvel::Exception("Not found Canvas in panel " + WindowName);
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(0);
    canvas->SetSortingLayerName("Default");
    _raycaster = instance->GetComponent<Corvel::GraphicRaycaster>();
    _childCanvas.clear();
    CollectCanvases(instance->transform(), _childCanvas);

    // Set before the callback runs, so a TryInvoke made from inside it takes the immediate path.
    IsPrepare = true;
    if (_prepareCallback) {
        // The callback stays pending (a reopen replaces it); a copy runs, since it may do so itself.
        PrepareCallback callback = _prepareCallback;
        callback(this);
    }
}

void UIWindow::InternalCreate()
{
    if (_isCreate)
        return;
    // Set before binding, so a nested call made from BindMemberProperty returns at once.
    _isCreate = true;
    BindMemberProperty();
}

void UIWindow::InternalDestroy()
{
    // Set first, so code reached during the teardown can neither start a new load nor complete the
    // old one.
    m_Destroyed = true;
    _isCreate = false;
    _prepareCallback = nullptr;
    // Widgets go before the reference is cleared, since they may release their own handles through
    // it.
    DestroyChildWidgets();
    if (Handle) {
        // Built from the same object and method as in InternalLoad, so that it matches the
        // registered completion.
        Handle->RemoveCompleted(Corvel::AssetHandle::CompletedCallback(this, &UIWindow::OnAssetLoaded));
        Handle->Release();
        Handle = nullptr;
        if (AssetReference* reference = GetAssetReference())
            reference->Clear();
    }
    if (Corvel::GameObject* node = _sceneNode.Get()) {
        Corvel::Destroy(node);
        _sceneNode = nullptr;
    }
}

} // namespace QEL
