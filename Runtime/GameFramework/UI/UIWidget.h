#pragma once
/// A child view inside a window or inside another widget, made over a scene object of its parent's
/// instance or over a fresh instance of a template. Its own wish to be shown (`ShowUI` / `HideUI`) and
/// its window's visibility decide whether it shows: a widget hidden by `HideUI` stays hidden while its
/// window is shown.
///
/// Canvases of a widget draw relative to its parent's canvas: each gets the parent canvas's order plus
/// its own order's remainder by 100 (sign kept), and keeps that offset when the window's depth changes
/// later.
///
/// A widget belongs to its parent view (`ListChild`); create it with the parent's `CreateWidget...`, or
/// own it by a `std::shared_ptr` before calling `Create...` on it.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/UI/Canvas.h"
#include "Engine/UI/GraphicRaycaster.h"
#include "Extension/UI/KinetraController.h"
#include "GameFramework/UI/UIBase.h"

namespace QEL {

class UIWindow;

class UIWidget : public UIBase, public std::enable_shared_from_this<UIWidget>
{
public:
    void SetSceneNode(Corvel::GameObject* value) override { m_SceneNode = value; }
    [[nodiscard]] Corvel::GameObject* GetSceneNode() const override { return m_SceneNode.Get(); }
    void SetRectTransform(Corvel::RectTransform* value) override { m_RectTransform = value; }
    [[nodiscard]] Corvel::RectTransform* GetRectTransform() const override { return m_RectTransform.Get(); }
    [[nodiscard]] UIBaseType GetBaseType() const override { return UIBaseType::Widget; }

    /// Sets the wish to be shown, then shows.
    virtual void ShowUI();
    /// Clears the wish to be shown, then hides.
    virtual void HideUI();

    /// The canvas, input receiver and tween controller on the widget's root (each null when absent).
    [[nodiscard]] Corvel::Canvas* GetCanvas() const noexcept { return m_Canvas.Get(); }
    [[nodiscard]] Corvel::GraphicRaycaster* GetRaycaster() const noexcept { return m_Raycaster.Get(); }
    [[nodiscard]] KinetraController* GetKinetraController() const noexcept { return m_KinetraController.Get(); }

    /// With a canvas: its object is on the shown render layer; else: the scene object is active itself.
    [[nodiscard]] bool GetVisible() const;
    /// Showing does nothing while the widget's own wish is to stay hidden. With a canvas, moves its
    /// object between the shown and hidden render layers, switches the input receiver and plays the
    /// tween controller's animations when shown; without one, activates or deactivates the object.
    void SetVisible(bool value);

    /// The nearest parent that is a window, or null.
    [[nodiscard]] UIWindow* GetOwnerWindow() const;

    /// Makes this a widget of `parentUI` over `widgetRoot`; false when `widgetRoot` is null.
    bool Create(UIBase* parentUI, Corvel::GameObject* widgetRoot, bool visible = true);
    /// Loads and instantiates the template at `resPath` through the parent's asset reference, under
    /// `parentTrans`, and makes this a widget over the instance.
    bool CreateByPath(const std::string& resPath, UIBase* parentUI, Corvel::Transform* parentTrans = nullptr,
                      bool visible = true);
    /// Makes this a widget over a fresh instance of `goPrefab` under `parentTrans` (null: the parent's
    /// rectangle).
    bool CreateByPrefab(UIBase* parentUI, Corvel::GameObject* goPrefab, Corvel::Transform* parentTrans,
                        bool visible = true);

    /// Leaves the parent's list and destroys the widget; a widget without a parent is left alone.
    void Destroy();

protected:
    friend class UIBase;
    friend class UIWindow;

    bool CreateImp(UIBase* parentUI, Corvel::GameObject* widgetRoot, bool bindGo, bool visible);
    /// Destroys the child widgets (recursively, in list order), releases a template handle of the widget's
    /// own through the parent's reference, and destroys the scene object.
    void OnDestroyWidget();
    /// Gives the widget's canvases their parent canvas's order plus their kept offsets again, then does
    /// the same for the child widgets (after a depth change of the window).
    void ReapplyCanvasOrders();

private:
    struct CanvasOffset
    {
        Corvel::Ref<Corvel::Canvas> Canvas;
        int Offset = 0;
    };

    Corvel::Ref<Corvel::GameObject> m_SceneNode;
    Corvel::Ref<Corvel::RectTransform> m_RectTransform;
    Corvel::Ref<Corvel::Canvas> m_Canvas;
    Corvel::Ref<Corvel::GraphicRaycaster> m_Raycaster;
    Corvel::Ref<KinetraController> m_KinetraController;
    bool _visible = false;
    /// The canvas the widget's canvases draw relative to, and each one's offset from it.
    Corvel::Ref<Corvel::Canvas> m_BaseCanvas;
    std::vector<CanvasOffset> m_CanvasOffsets;
};

} // namespace QEL
