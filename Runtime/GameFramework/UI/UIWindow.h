#pragma once
/// A game screen: a layered, full-screen or partial panel loaded from a template of the asset package.
/// The window module creates it from its class, loads its template, prepares it (the instance goes
/// under the UI root with its root canvas sorting on its own), numbers its depth, shows or hides it and
/// destroys it; a destroyed window is not used again.
///
/// Shown and hidden mean the root canvas's object is on render layer 5 or 3 (the UI camera draws 5,
/// not 3). Each change sends `QELEventDefine::OnUIShow` or `OnUIHide` on the event bus with the window's
/// class (`const Corvel::Type*`) as the one argument.
///
/// Windows are owned by `std::shared_ptr` (the module's stack and the operations that opened them).

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Engine/UI/Canvas.h"
#include "Engine/UI/GraphicRaycaster.h"
#include "GameFramework/UI/UIBase.h"

namespace QEL {

class UIWindow : public UIBase, public std::enable_shared_from_this<UIWindow>
{
public:
    using PrepareCallback = std::function<void(UIWindow*)>;

    /// Render layers of a window's root canvas object.
    static constexpr int WINDOW_HIDE_LAYER = 3;
    static constexpr int WINDOW_SHOW_LAYER = 5;
    /// Depth step between the nested canvases of a window.
    static constexpr int NestedCanvasStep = 5;

    [[nodiscard]] Corvel::GameObject* GetSceneNode() const override { return _sceneNode.Get(); }
    [[nodiscard]] Corvel::RectTransform* GetRectTransform() const override;
    [[nodiscard]] UIBaseType GetBaseType() const override { return UIBaseType::Window; }
    /// Creates the window's widgets; the system never calls it (generated code may).
    virtual void BindUIWidget() {}

    /// Full name (namespace and class) of the window class: the window's identity in the stack.
    [[nodiscard]] const std::string& GetWindowName() const noexcept { return WindowName; }
    /// A `UILayer` value.
    [[nodiscard]] int GetWindowLayer() const noexcept { return WindowLayer; }
    /// The template's location.
    [[nodiscard]] const std::string& GetAssetName() const noexcept { return AssetName; }
    [[nodiscard]] bool GetFullScreen() const noexcept { return FullScreen; }

    /// The root canvas's sorting order; 0 without a canvas.
    [[nodiscard]] int GetDepth() const;
    /// Sets the root canvas's order to `depth`, the k-th other canvas of the instance to depth + 5k, and
    /// gives the widgets' canvases their offsets from their parent canvases again. Nothing happens
    /// without a root canvas or when `depth` is the depth applied last.
    void SetDepth(int depth);
    /// The root canvas's object is on the shown render layer.
    [[nodiscard]] bool GetVisible() const;
    /// Moves the root canvas's object to the shown or hidden layer, sends the shown or hidden event,
    /// shows or hides the widgets and switches the input receiver; nothing when the layer is already so.
    void SetVisible(bool value);

    /// The template load has ended (succeeded or failed), or none was started.
    [[nodiscard]] bool IsLoadDone() const;

    /// Stores the identity and annotation values (the window module calls it once).
    void Init(std::string name, int layer, bool fullScreen, std::string assetName);

    // Steps of the window module.
    /// Runs `callback` at once when prepared; otherwise makes it the pending callback (replacing one).
    void TryInvoke(PrepareCallback callback);
    /// Starts the asynchronous template load from the default asset package, unless a handle exists;
    /// `callback` runs once the instance is ready.
    void InternalLoad(const std::string& location, PrepareCallback callback);
    /// The first time only: runs `BindMemberProperty`.
    void InternalCreate();
    /// Destroys the widgets, releases the template handle and the asset reference's records, and
    /// destroys the instance. A load still running can no longer call back.
    void InternalDestroy();

private:
    [[nodiscard]] bool GetInteractable() const;
    void SetInteractable(bool value);
    /// The completion step of the template load.
    void OnAssetLoaded(Corvel::AssetHandle& handle);

    static constexpr int NoDepth = std::numeric_limits<int>::min();

    bool _isCreate = false;
    Corvel::Ref<Corvel::Canvas> _canvas;
    std::vector<Corvel::Ref<Corvel::Canvas>> _childCanvas;
    Corvel::Ref<Corvel::GameObject> _sceneNode;
    Corvel::Ref<Corvel::GraphicRaycaster> _raycaster;
    PrepareCallback _prepareCallback;
    std::string WindowName;
    int WindowLayer = 0;
    std::string AssetName;
    bool FullScreen = false;
    /// The depth applied last; none before the first (so that a first depth of 0 reaches the nested
    /// canvases too).
    int m_AppliedDepth = NoDepth;
    bool m_Destroyed = false;
};

} // namespace QEL
