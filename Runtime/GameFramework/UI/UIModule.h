#pragma once
/// The window module component: opens, stacks, orders, shows, hides and closes the game's windows.
///
/// One stack of open windows, ordered by layer (bottom first; within a layer the later-opened above),
/// at most one window of a class. Depths: the n-th window of layer L (from 0) has L * 2000 + n * 100,
/// loading windows keeping their slot. Visibility: every window down to the topmost prepared
/// full-screen window shows, every one below it is hidden. Both passes run when a window is prepared
/// or closed (not every frame), and a pass touches only windows whose depth or visibility changes.
/// Game code reaches it as `GameModule::UI()`.

#include <memory>
#include <string>
#include <vector>

#include "Engine/Render/Camera.h"
#include "Engine/Scene/Ref.h"
#include "Engine/Scene/Transform.h"
#include "Engine/Tasks/Task.h"
#include "GameFramework/GameFrameworkModuleBase.h"
#include "GameFramework/UI/OpenWindowOperation.h"
#include "GameFramework/UI/UIWindow.h"
#include "GameFramework/UI/WindowAttribute.h"

namespace QEL {

class UIModule final : public GameFrameworkModuleBase
{
    CORVEL_REFLECT(UIModule)

public:
    /// Depth span of one layer.
    static constexpr int LAYER_DEEP = 2000;
    /// Depth step between consecutive windows of one layer.
    static constexpr int WINDOW_DEEP = 100;
    static constexpr int WINDOW_HIDE_LAYER = UIWindow::WINDOW_HIDE_LAYER;
    static constexpr int WINDOW_SHOW_LAYER = UIWindow::WINDOW_SHOW_LAYER;

    UIModule();

    /// The transform every window instance is created under (set in the scene).
    [[nodiscard]] Corvel::Transform* UIRoot() const noexcept { return _instanceRoot.Get(); }
    /// The camera that draws the UI (set in the scene).
    [[nodiscard]] Corvel::Camera* UICamera() const noexcept { return _uiCamera.Get(); }
    void SetUIRoot(Corvel::Transform* root) noexcept { _instanceRoot = root; }
    void SetUICamera(Corvel::Camera* camera) noexcept { _uiCamera = camera; }

    /// The name of the topmost window; "" when none.
    [[nodiscard]] std::string GetTopWindow() const;
    /// The name of the topmost window of `layer`; "" when none.
    [[nodiscard]] std::string GetTopWindow(int layer) const;
    /// True while some open window's template is loading.
    [[nodiscard]] bool IsAnyLoading() const;

    template <class T>
    [[nodiscard]] bool HasWindow() const
    {
        return HasWindow(Corvel::TypeOf<T>());
    }
    [[nodiscard]] bool HasWindow(const Corvel::Type* type) const;

    /// Opens the window of the class (or moves an open one to the top of its layer) and returns an
    /// operation that ends when its template load has. Throws `Corvel::Exception` when the class is no
    /// window or carries no `WindowAttribute`; the stack is then unchanged.
    template <class T>
    std::shared_ptr<OpenWindowOperation> OpenUIAsync()
    {
        return OpenUIAsync(Corvel::TypeOf<T>());
    }
    std::shared_ptr<OpenWindowOperation> OpenUIAsync(const Corvel::Type* type);
    /// Opens the window and finishes its template load within the call; the task is complete on
    /// return, with the window (null when it is no T) or the error.
    template <class T>
    Corvel::Task<T*> OpenUI()
    {
        std::shared_ptr<OpenWindowOperation> operation = OpenUIAsync<T>();
        operation->WaitForAsyncComplete();
        co_return dynamic_cast<T*>(operation->Window());
    }

    /// Closes the window of the class when it is open.
    template <class T>
    void CloseWindow()
    {
        CloseWindow(Corvel::TypeOf<T>());
    }
    void CloseWindow(const Corvel::Type* type);

    /// The open windows, bottom first.
    [[nodiscard]] const std::vector<std::shared_ptr<UIWindow>>& GetStack() const noexcept { return _stack; }

protected:
    /// Keeps the UI root's top across scene loads and puts the UI root on the shown render layer.
    void OnBegin() override;
    /// Destroys every open window.
    void OnTeardown() override;

private:
    void CloseAll();
    void OnWindowPrepare(UIWindow* window);
    void OnSortWindowDepth(int layer);
    void OnSetWindowVisible();
    [[nodiscard]] static std::shared_ptr<UIWindow> CreateInstance(const Corvel::Type* type);
    [[nodiscard]] std::shared_ptr<UIWindow> GetWindow(const std::string& windowName) const;
    [[nodiscard]] bool IsContains(const std::string& windowName) const;
    void Push(std::shared_ptr<UIWindow> window);
    void Pop(const UIWindow* window);
    [[nodiscard]] UIWindow::PrepareCallback PrepareCallback();

    Corvel::Ref<Corvel::Camera> _uiCamera;
    Corvel::Ref<Corvel::Transform> _instanceRoot;
    std::vector<std::shared_ptr<UIWindow>> _stack;
};

} // namespace QEL
