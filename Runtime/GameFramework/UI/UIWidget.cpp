/*
 * Attaches a view to a scene object, sorts its canvases relative to the parent view's canvas and
 * tears it down again. Create, CreateByPath and CreateByPrefab differ in where the object comes
 * from and meet in CreateImp, which records canvas offsets, joins the parent's ListChild and
 * applies the first visibility. Afterwards the parent drives it through that list: a window's
 * SetVisible and SetDepth reach SetVisible and ReapplyCanvasOrders here. Destroy leaves the list
 * before OnDestroyWidget frees the children, handle and scene object.
 */
#include "GameFramework/UI/UIWidget.h"

#include <algorithm>

#include "Engine/Core/Exception.h"
#include "GameFramework/UI/UIWindow.h"

CORVEL_TYPE(QEL::UIWidget, "QEL.UIWidget", QEL::UIBase)

namespace QEL {
namespace {

// Walks depth first, a node before its children. Inactive objects are not filtered out, so a
// canvas that is activated later already has its offset.
void CollectCanvases(const Corvel::Transform* t, std::vector<Corvel::Canvas*>& out)
{
    for (Corvel::Canvas* c : t->gameObject()->GetComponents<Corvel::Canvas>())
        out.push_back(c);
    for (int i = 0; i < t->childCount(); ++i)
        CollectCanvases(t->GetChild(i), out);
}

} // namespace

void UIWidget::ShowUI()
{
    // Must be set before the call, because SetVisible(true) returns early while _visible is false.
    _visible = true;
    SetVisible(true);
}

void UIWidget::HideUI()
{
    _visible = false;
    SetVisible(false);
}

bool UIWidget::GetVisible() const
{
    // With a canvas the render layer alone decides; the active flag is not consulted. Without one,
    // activeSelf ignores inactive ancestors.
    if (const Corvel::Canvas* canvas = m_Canvas.Get())
        return canvas->gameObject()->GetLayer() == UIWindow::WINDOW_SHOW_LAYER;
    if (const Corvel::GameObject* node = m_SceneNode.Get())
        return node->activeSelf();
    return false;
}

void UIWidget::SetVisible(bool value)
{
    // The window passes its own visibility in here. Hiding leaves _visible untouched, so the next
    // showing of the window brings back the widgets that wished to be shown and skips those hidden
    // by HideUI.
    if (value && !_visible)
        return;
    if (Corvel::Canvas* canvas = m_Canvas.Get()) {
        canvas->gameObject()->SetLayer(value ? UIWindow::WINDOW_SHOW_LAYER : UIWindow::WINDOW_HIDE_LAYER);
        if (Corvel::GraphicRaycaster* raycaster = m_Raycaster.Get())
            raycaster->SetEnabled(value);
        if (value)
            if (KinetraController* controller = m_KinetraController.Get())
                controller->PlayAnim();
    } else if (Corvel::GameObject* node = m_SceneNode.Get()) {
        node->SetActive(value);
    }
}

UIWindow* UIWidget::GetOwnerWindow() const
{
    // Starts at the parent and climbs through nested widgets, so a widget inside a widget still
    // finds the window at the top of the chain.
    for (UIBase* p = _parent; p; p = p->_parent)
        if (p->GetBaseType() == UIBaseType::Window)
            return dynamic_cast<UIWindow*>(p);
    return nullptr;
}

bool UIWidget::Create(UIBase* parentUI, Corvel::GameObject* widgetRoot, bool visible)
{
    return CreateImp(parentUI, widgetRoot, false, visible);
}

bool UIWidget::CreateByPath(const std::string& resPath, UIBase* parentUI, Corvel::Transform* parentTrans, bool visible)
{
    // The parent's reference does the loading, so a parent without one makes the call fail before
    // anything is instantiated.
    AssetReference* reference = parentUI ? parentUI->GetAssetReference() : nullptr;
    if (!reference)
        return false;
    Corvel::GameObject* instance = reference->LoadAsset<Corvel::GameObject>(resPath, parentTrans);
    if (!instance || !CreateImp(parentUI, instance, false, visible))
        return false;
    // The placement is reset after CreateImp, so BindMemberProperty has already run by then and
    // must not rely on the final scale or position.
    instance->transform()->SetLocalScale(Corvel::Vector3::One());
    if (auto* rect = instance->GetComponent<Corvel::RectTransform>())
        rect->SetLocalPosition(Corvel::Vector3::Zero());
    else
        instance->transform()->SetLocalPosition(Corvel::Vector3::Zero());
    return true;
}

bool UIWidget::CreateByPrefab(UIBase* parentUI, Corvel::GameObject* goPrefab, Corvel::Transform* parentTrans,
                              bool visible)
{
    if (!parentTrans && parentUI)
        if (Corvel::RectTransform* rect = parentUI->GetRectTransform())
            parentTrans = rect->transform();
    // A null template gives a null instance, which CreateImp turns into false.
    Corvel::GameObject* instance = goPrefab ? Corvel::Instantiate(goPrefab, parentTrans) : nullptr;
    return CreateImp(parentUI, instance, true, visible);
}

bool UIWidget::CreateImp(UIBase* parentUI, Corvel::GameObject* widgetRoot, bool bindGo, bool visible)
{
    (void)bindGo;
    if (!widgetRoot || !parentUI)
        return false;
    // ListChild shares ownership, so a shared_ptr to this object must already exist. The check
    // comes before the first member is written, so a throw leaves the widget and its parent
    // unchanged.
    const std::shared_ptr<UIWidget> self = weak_from_this().lock();
    if (!self)
        throw Corvel::InvalidOperationException("A widget must be owned by a std::shared_ptr before it is created.");

    m_RectTransform = widgetRoot->GetComponent<Corvel::RectTransform>();
    m_SceneNode = widgetRoot;
    // A reference the widget already has is kept. A new one gets the parent's reference as its
    // parent, the link OnDestroyWidget follows to release Handle.
    if (!GetAssetReference())
        SetAssetReference(AssetReference::BindAssetReference(widgetRoot, "", parentUI->GetAssetReference()));

    // Nested canvases draw relative to the parent view's canvas; the offsets are kept for later depth
    // changes of the window.
    m_CanvasOffsets.clear();
    m_BaseCanvas = nullptr;
    const Corvel::GameObject* parentNode = parentUI->GetSceneNode();
    if (Corvel::Canvas* base = parentNode ? parentNode->GetComponentInParent<Corvel::Canvas>() : nullptr) {
        m_BaseCanvas = base;
        std::vector<Corvel::Canvas*> canvases;
        CollectCanvases(widgetRoot->transform(), canvases);
        for (Corvel::Canvas* canvas : canvases) {
            // With a parent canvas at 2100, an order of 203 leaves offset 3 and becomes 2103,
            // while -7 stays -7 and becomes 2093.
            const int offset = canvas->GetSortingOrder() % 100; // keeps the sign of the order
            canvas->SetSortingOrder(base->GetSortingOrder() + offset);
            m_CanvasOffsets.push_back({canvas, offset});
        }
    }

    // The parent link, component references and list entry are in place before BindMemberProperty
    // runs, so binding code can use GetOwnerWindow and GetCanvas. SetVisible comes last because it
    // needs both _visible and m_Canvas.
    _parent = parentUI;
    m_Canvas = widgetRoot->GetComponent<Corvel::Canvas>();
    m_Raycaster = widgetRoot->GetComponent<Corvel::GraphicRaycaster>();
    m_KinetraController = widgetRoot->GetComponent<KinetraController>();
    parentUI->ListChild.push_back(self);
    BindMemberProperty();
    _visible = visible;
    IsPrepare = true;
    SetVisible(visible);
    return true;
}

void UIWidget::Destroy()
{
    if (!_parent)
        return;
    // The entry is moved out before erasing because the list may hold the last owner; erasing it
    // directly could delete this object before OnDestroyWidget runs.
    auto& siblings = _parent->ListChild;
    const auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& w) { return w.get() == this; });
    std::shared_ptr<UIWidget> self;
    if (it != siblings.end()) {
        self = std::move(*it); // keeps this widget alive to the end of the call
        siblings.erase(it);
    }
    OnDestroyWidget();
}

void UIWidget::OnDestroyWidget()
{
    // Children go first, while this widget's scene object and asset reference are still there for
    // them.
    DestroyChildWidgets();
    if (Handle)
        if (AssetReference* reference = GetAssetReference())
            if (AssetReference* parent = reference->Parent())
                parent->Release(Handle);
    if (Corvel::GameObject* node = m_SceneNode.Get())
        Corvel::Destroy(node);
}

// Offsets are added to the base's current order, not to the old result, so repeated calls do not
// drift: offset 3 gives 2103 at base 2100 and 2203 at 2200. Canvases destroyed meanwhile are
// skipped. Children follow their parent because their base may be one of the canvases just
// renumbered.
void UIWidget::ReapplyCanvasOrders()
{
    if (const Corvel::Canvas* base = m_BaseCanvas.Get()) {
        const int order = base->GetSortingOrder();
        for (const CanvasOffset& entry : m_CanvasOffsets)
            if (Corvel::Canvas* canvas = entry.Canvas.Get())
                canvas->SetSortingOrder(order + entry.Offset);
    }
    for (const auto& child : ListChild)
        child->ReapplyCanvasOrders();
}

} // namespace QEL
