/*
 * Keeps the open windows in one vector, bottom to top: grouped by ascending layer, the latest
 * opened last within its layer. Opening places the window there, starts its load or reuses the
 * existing window, and returns an operation to await. The prepare callback then sets the layer's
 * depths, creates the window and works out visibility from the top down. Windows are found by
 * their type's full name, so a type has at most one window in the stack.
 */
#include "GameFramework/UI/UIModule.h"

#include "Engine/Packages/PackageSystem.h"
#include "Engine/Scene/GameObject.h"
#include "GameFramework/GameModuleSystem.h"
#include "GameFramework/RootModule.h"

CORVEL_TYPE_FIELDS(QEL::UIModule, "QEL.UIModule", QEL::GameFrameworkModuleBase)
{
    fields.Add("_uiCamera", &QEL::UIModule::_uiCamera);
    fields.Add("_instanceRoot", &QEL::UIModule::_instanceRoot);
}

namespace QEL {

// Only reserves capacity; the stack can grow past 100 windows.
UIModule::UIModule() { _stack.reserve(100); }

void UIModule::OnBegin()
{
    if (!GameModuleSystem::GetModule<RootModule>())
        return;
    Corvel::Transform* root = _instanceRoot.Get();
    if (!root)
        return;
    Corvel::Transform* kept = root->GetParent() ? root->GetParent() : root;
    Corvel::DontDestroyOnLoad(kept->gameObject());
    root->gameObject()->SetLayer(WINDOW_SHOW_LAYER);
}

void UIModule::OnTeardown() { CloseAll(); }

std::string UIModule::GetTopWindow() const { return _stack.empty() ? std::string() : _stack.back()->GetWindowName(); }

std::string UIModule::GetTopWindow(int layer) const
{
    // Walked from the back, because the last window of a layer in the vector is its topmost.
    for (auto it = _stack.rbegin(); it != _stack.rend(); ++it)
        if ((*it)->GetWindowLayer() == layer)
            return (*it)->GetWindowName();
    return {};
}

bool UIModule::IsAnyLoading() const
{
    for (const auto& window : _stack)
        if (!window->IsLoadDone())
            return true;
    return false;
}

bool UIModule::HasWindow(const Corvel::Type* type) const { return type && IsContains(type->FullName()); }

UIWindow::PrepareCallback UIModule::PrepareCallback()
{
    // The callback holds a plain `this`, so the module must outlive every window that can still
    // call it.
    return [this](UIWindow* window) { OnWindowPrepare(window); };
}

std::shared_ptr<OpenWindowOperation> UIModule::OpenUIAsync(const Corvel::Type* type)
{
    if (!type)
        throw Corvel::ArgumentNullException("type");
    const std::string& windowName = type->FullName();
    std::shared_ptr<UIWindow> window = GetWindow(windowName);
    if (window) {
        // Taken out and pushed again, the window lands on top of its layer. Push alone would
        // throw, as the name is still in the stack.
        Pop(window.get());
        Push(window);
        window->TryInvoke(PrepareCallback());
    } else {
        window = CreateInstance(type);
        // In the stack before its load starts, so a second open meanwhile finds this window, and
        // the prepare callback can give it a depth.
        Push(window);
        window->InternalLoad(window->GetAssetName(), PrepareCallback());
    }
    // Built after the load call: the constructor copies the window's handle and would miss one set
    // later.
    auto operation = std::make_shared<OpenWindowOperation>(window);
    Corvel::PackageSystem::StartOperation(operation);
    return operation;
}

void UIModule::CloseWindow(const Corvel::Type* type)
{
    if (!type)
        return;
    std::shared_ptr<UIWindow> window = GetWindow(type->FullName());
    if (!window)
        return;
    // Out of the stack first, so both passes below arrange only the remaining windows. The local
    // pointer keeps the window alive until InternalDestroy has run.
    Pop(window.get());
    OnSortWindowDepth(window->GetWindowLayer());
    OnSetWindowVisible();
    window->InternalDestroy();
}

void UIModule::CloseAll()
{
    // Taken first: a window's teardown may reach back into the module.
    std::vector<std::shared_ptr<UIWindow>> windows = std::move(_stack);
    _stack.clear();
    // A window opened by a teardown goes into the emptied `_stack` and stays open, as this loop
    // walks only the windows taken above.
    for (const auto& window : windows)
        window->InternalDestroy();
}

void UIModule::OnWindowPrepare(UIWindow* window)
{
    OnSortWindowDepth(window->GetWindowLayer());
    window->InternalCreate();
    // Last, so that it also covers windows the creation code opened or closed.
    OnSetWindowVisible();
}

void UIModule::OnSortWindowDepth(int layer)
{
    // The third window of layer 2 gets 2 * LAYER_DEEP + 2 * WINDOW_DEEP. Layers stay apart only
    // while a layer's windows take up no more than LAYER_DEEP.
    int depth = layer * LAYER_DEEP;
    // By index, holding each window: a window's code may open or close windows meanwhile.
    for (std::size_t i = 0; i < _stack.size(); ++i) {
        const std::shared_ptr<UIWindow> window = _stack[i];
        if (window->GetWindowLayer() != layer)
            continue;
        window->SetDepth(depth);
        depth += WINDOW_DEEP;
    }
}

void UIModule::OnSetWindowVisible()
{
    // Everything below the topmost prepared full-screen window is hidden. With A, B, C from bottom
    // to top and B full-screen, C and B are shown and A is hidden; while B still loads it hides
    // nothing, so A stays visible.
    bool isHideNext = false;
    for (std::size_t i = _stack.size(); i-- > 0;) {
        // Window code run by SetVisible may shrink the stack; indexes now past its end are
        // skipped.
        if (i >= _stack.size())
            continue;
        const std::shared_ptr<UIWindow> window = _stack[i];
        if (isHideNext) {
            window->SetVisible(false);
        } else {
            window->SetVisible(true);
            if (window->GetIsPrepare() && window->GetFullScreen())
                isHideNext = true;
        }
    }
}

std::shared_ptr<UIWindow> UIModule::CreateInstance(const Corvel::Type* type)
{
    std::unique_ptr<Corvel::Object> instance = type->CreateInstance();
    const WindowAttribute* attribute = WindowAttribute::Of(type);
    auto* window = dynamic_cast<UIWindow*>(instance.get());
    if (!window)
        throw Corvel::Exception("Window " + type->FullName() + " create instance failed.");
    if (!attribute)
        throw Corvel::Exception("Window " + type->FullName() + " not found WindowAttribute attribute.");
    // Given up only after both checks, so a throw above still frees the instance.
    instance.release();
    std::shared_ptr<UIWindow> owned(window);
    owned->Init(type->FullName(), attribute->WindowLayer, attribute->FullScreen,
                attribute->Location.empty() ? type->Name() : attribute->Location);
    return owned;
}

std::shared_ptr<UIWindow> UIModule::GetWindow(const std::string& windowName) const
{
    for (const auto& window : _stack)
        if (window->GetWindowName() == windowName)
            return window;
    return nullptr;
}

bool UIModule::IsContains(const std::string& windowName) const
{
    for (const auto& window : _stack)
        if (window->GetWindowName() == windowName)
            return true;
    return false;
}

void UIModule::Push(std::shared_ptr<UIWindow> window)
{
    if (IsContains(window->GetWindowName()))
        throw Corvel::Exception("Window " + window->GetWindowName() + " is exist.");
    const int layer = window->GetWindowLayer();
    // A window goes behind the last one of its own layer, else behind the last one of a lower
    // layer, else to the front. With layers 0, 1, 3 in the stack, a window of layer 3 goes to
    // index 3 and one of layer 2 to index 2.
    std::size_t insertIndex = 0;
    bool found = false;
    for (std::size_t i = 0; i < _stack.size(); ++i)
        if (_stack[i]->GetWindowLayer() == layer) {
            insertIndex = i + 1;
            found = true;
        }
    if (!found)
        for (std::size_t i = 0; i < _stack.size(); ++i)
            if (_stack[i]->GetWindowLayer() < layer)
                insertIndex = i + 1;
    _stack.insert(_stack.begin() + static_cast<std::ptrdiff_t>(insertIndex), std::move(window));
}

void UIModule::Pop(const UIWindow* window)
{
    for (auto it = _stack.begin(); it != _stack.end(); ++it)
        if (it->get() == window) {
            // Erasing invalidates the iterator, so the loop must end here. A window not in the
            // stack changes nothing.
            _stack.erase(it);
            return;
        }
}

} // namespace QEL
