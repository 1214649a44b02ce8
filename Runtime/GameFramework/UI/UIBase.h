#pragma once
/// The common part of windows and widgets: the view's scene object and rectangle, its template handle,
/// its asset reference, its child widgets, lookups below its rectangle, widget creation and loads
/// through its asset reference. Views are plain objects, not components; a view owns its child widgets.

#include <memory>
#include <string>
#include <vector>

#include "Engine/Packages/PackageHandles.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Scene/Ref.h"
#include "Engine/Tasks/Cancellation.h"
#include "Engine/Tasks/Task.h"
#include "Engine/UI/RectTransform.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Resource/AssetReference.h"
#include "GameFramework/UI/UILayer.h"
#include "Utility/DCorvelUtil.h"

namespace QEL {

class UIWidget;

class UIBase : public Corvel::Object
{
public:
    /// The text of the synchronous widget loads from templates, which are not offered.
    static constexpr const char* AsyncOnlyMessage = "统一使用异步方式加载";

    UIBase() = default;
    ~UIBase() override;
    UIBase(const UIBase&) = delete;
    UIBase& operator=(const UIBase&) = delete;

    /// The view that created this widget; null for a window.
    [[nodiscard]] UIBase* GetParent() const noexcept { return _parent; }

    virtual void SetSceneNode(Corvel::GameObject* value) { (void)value; }
    [[nodiscard]] virtual Corvel::GameObject* GetSceneNode() const { return nullptr; }
    virtual void SetRectTransform(Corvel::RectTransform* value) { (void)value; }
    [[nodiscard]] virtual Corvel::RectTransform* GetRectTransform() const { return nullptr; }
    [[nodiscard]] virtual UIBaseType GetBaseType() const { return UIBaseType::None; }
    /// Looks up the view's controls; generated binding code overrides it.
    virtual void BindMemberProperty() {}

    /// The handle of the view's template load (a window's own; a widget's only when its code sets it).
    [[nodiscard]] const std::shared_ptr<Corvel::AssetHandle>& GetHandle() const noexcept { return Handle; }
    void SetHandle(std::shared_ptr<Corvel::AssetHandle> handle) { Handle = std::move(handle); }
    /// The reference through which the view loads and owns assets, or null.
    [[nodiscard]] AssetReference* GetAssetReference() const noexcept { return m_AssetReference.Get(); }
    void SetAssetReference(AssetReference* reference) noexcept { m_AssetReference = reference; }
    /// The view's template instance is ready.
    [[nodiscard]] bool GetIsPrepare() const noexcept { return IsPrepare; }
    /// The child widgets in creation order.
    [[nodiscard]] const std::vector<std::shared_ptr<UIWidget>>& GetListChild() const noexcept { return ListChild; }

    // Lookups below the view's rectangle (or below `trans`); null when absent.
    [[nodiscard]] Corvel::Transform* FindChild(const std::string& path) const;
    [[nodiscard]] static Corvel::Transform* FindChild(Corvel::Transform* trans, const std::string& path);
    template <class T>
    [[nodiscard]] T* FindChildComponent(const std::string& path) const
    {
        Corvel::RectTransform* rect = GetRectTransform();
        return FindChildComponent<T>(rect ? rect->transform() : nullptr, path);
    }
    template <class T>
    [[nodiscard]] static T* FindChildComponent(Corvel::Transform* trans, const std::string& path)
    {
        return trans ? DCorvelUtil::FindChildComponent<T>(trans, path) : nullptr;
    }

    // Widgets of this view. Each returns the new widget (owned by this view), or null when creation fails.
    /// Over an existing object.
    template <class T>
    T* CreateWidget(Corvel::GameObject* goRoot, bool visible = true);
    /// Over the child at `goPath` below the view's rectangle (or below `parentTrans`).
    template <class T>
    T* CreateWidget(const std::string& goPath, bool visible = true)
    {
        Corvel::Transform* child = FindChild(goPath);
        return child ? CreateWidget<T>(child->gameObject(), visible) : nullptr;
    }
    template <class T>
    T* CreateWidget(Corvel::Transform* parentTrans, const std::string& goPath, bool visible = true)
    {
        Corvel::Transform* child = FindChild(parentTrans, goPath);
        return child ? CreateWidget<T>(child->gameObject(), visible) : nullptr;
    }
    /// Over a fresh instance of `goPrefab` under `parentTrans` (null: this view's rectangle).
    template <class T>
    T* CreateWidgetByPrefab(Corvel::GameObject* goPrefab, Corvel::Transform* parentTrans = nullptr, bool visible = true);
    /// Widgets from templates load asynchronously only: these always throw.
    template <class T>
    [[noreturn]] T* CreateWidgetByPath(Corvel::Transform* parentTrans, const std::string& assetLocation, bool visible = true)
    {
        (void)parentTrans;
        (void)assetLocation;
        (void)visible;
        throw Corvel::Exception(AsyncOnlyMessage);
    }
    template <class T>
    [[noreturn]] T* CreateWidgetByType(Corvel::Transform* parentTrans, bool visible = true)
    {
        (void)parentTrans;
        (void)visible;
        throw Corvel::Exception(AsyncOnlyMessage);
    }
    /// Loads the template at `assetLocation` through this view's asset reference (cancelled when this
    /// view's scene object is removed), puts the instance under `parentTrans` and makes it a widget;
    /// null without an asset reference or when the load yields nothing.
    template <class T>
    Corvel::Task<T*> CreateWidgetByPathAsync(Corvel::Transform* parentTrans, std::string assetLocation, bool visible = true);
    /// The same with the widget class's short name as the location.
    template <class T>
    Corvel::Task<T*> CreateWidgetByTypeAsync(Corvel::Transform* parentTrans, bool visible = true)
    {
        return CreateWidgetByPathAsync<T>(parentTrans, Corvel::TypeOf<T>()->Name(), visible);
    }

    // Records and releases in the view's asset reference; false without one.
    bool Reference(const std::shared_ptr<Corvel::AssetHandle>& handle, const std::string& assetTag = "");
    bool Reference(const std::string& address, const std::shared_ptr<Corvel::AssetHandle>& handle,
                   const std::string& assetTag = "");
    bool ReleaseByTag(const std::string& assetTag);
    bool Release(const std::shared_ptr<Corvel::AssetHandle>& handle);
    bool Release(const std::string& address);

    // Loads through the view's asset reference; null without one.
    template <class T>
    LoadedAsset<T> LoadAsset(const std::string& assetName)
    {
        AssetReference* reference = GetAssetReference();
        return reference ? reference->LoadAsset<T>(assetName) : LoadedAsset<T>{};
    }
    template <class T>
    LoadedAsset<T> LoadAsset(const std::string& assetName, Corvel::Transform* parentTrans)
    {
        AssetReference* reference = GetAssetReference();
        return reference ? reference->LoadAsset<T>(assetName, parentTrans) : LoadedAsset<T>{};
    }
    template <class T>
    Corvel::Task<LoadedAsset<T>> LoadAssetAsync(std::string assetName, Corvel::CancellationToken token)
    {
        AssetReference* reference = GetAssetReference();
        if (!reference)
            co_return LoadedAsset<T>{};
        co_return co_await reference->LoadAssetAsync<T>(std::move(assetName), std::move(token));
    }
    Corvel::Task<Corvel::GameObject*> LoadSceneNodeAsync(std::string assetName, Corvel::CancellationToken token);

protected:
    friend class UIWidget;
    friend class UIWindow;

    /// Marks every child widget's subtree destroyed, in list order (the list itself stays).
    void DestroyChildWidgets();

    UIBase* _parent = nullptr;
    std::shared_ptr<Corvel::AssetHandle> Handle;
    bool IsPrepare = false;
    std::vector<std::shared_ptr<UIWidget>> ListChild;

private:
    Corvel::Ref<AssetReference> m_AssetReference;
    /// Read by awaits that must not touch a view destroyed meanwhile.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

// The widget class is complete wherever these are instantiated (T derives from it).

template <class T>
T* UIBase::CreateWidget(Corvel::GameObject* goRoot, bool visible)
{
    static_assert(std::is_base_of_v<UIWidget, T>, "T must be a widget");
    auto widget = std::make_shared<T>();
    T* raw = widget.get();
    return raw->CreateImp(this, goRoot, false, visible) ? raw : nullptr;
}

template <class T>
T* UIBase::CreateWidgetByPrefab(Corvel::GameObject* goPrefab, Corvel::Transform* parentTrans, bool visible)
{
    static_assert(std::is_base_of_v<UIWidget, T>, "T must be a widget");
    auto widget = std::make_shared<T>();
    T* raw = widget.get();
    return raw->CreateByPrefab(this, goPrefab, parentTrans, visible) ? raw : nullptr;
}

template <class T>
Corvel::Task<T*> UIBase::CreateWidgetByPathAsync(Corvel::Transform* parentTrans, std::string assetLocation, bool visible)
{
    AssetReference* reference = GetAssetReference();
    if (!reference)
        co_return nullptr;
    const std::shared_ptr<bool> alive = m_Alive;
    const Corvel::Ref<Corvel::Transform> parent = parentTrans;
    Corvel::GameObject* instance =
        co_await reference->LoadAssetAsync<Corvel::GameObject>(std::move(assetLocation),
                                                               Corvel::CancellationToken::ForObject(GetSceneNode()));
    if (!instance)
        co_return nullptr;
    if (!*alive || (parentTrans && !parent)) {
        // The view or the place went while the template loaded: the instance has no owner.
        Corvel::Destroy(instance);
        co_return nullptr;
    }
    instance->transform()->SetParent(parent.Get(), false);
    co_return CreateWidget<T>(instance, visible);
}

} // namespace QEL
