/*
 * Holds the non-template half of a view: lookups below its rectangle, and asset calls passed on to
 * its asset reference. Each asset call fetches the reference anew and answers false or null when
 * there is none.
 */
#include "GameFramework/UI/UIBase.h"

#include "GameFramework/UI/UIWidget.h"

CORVEL_TYPE(QEL::UIBase, "QEL.UIBase")

namespace QEL {

// Awaits hold their own share of this flag, so they can still read it after the view is gone;
// CreateWidgetByPathAsync then destroys the loaded instance instead of making a widget.
UIBase::~UIBase() { *m_Alive = false; }

Corvel::Transform* UIBase::FindChild(const std::string& path) const
{
    // A view without a rectangle passes null on, which the static overload answers with null.
    Corvel::RectTransform* rect = GetRectTransform();
    return FindChild(rect ? rect->transform() : nullptr, path);
}

Corvel::Transform* UIBase::FindChild(Corvel::Transform* trans, const std::string& path)
{
    return trans ? DCorvelUtil::FindChild(trans, path) : nullptr;
}

bool UIBase::Reference(const std::shared_ptr<Corvel::AssetHandle>& handle, const std::string& assetTag)
{
    AssetReference* reference = GetAssetReference();
    return reference ? reference->Reference(handle, assetTag) : false;
}

bool UIBase::Reference(const std::string& address, const std::shared_ptr<Corvel::AssetHandle>& handle,
                       const std::string& assetTag)
{
    AssetReference* reference = GetAssetReference();
    return reference ? reference->Reference(address, handle, assetTag) : false;
}

bool UIBase::ReleaseByTag(const std::string& assetTag)
{
    AssetReference* reference = GetAssetReference();
    return reference ? reference->ReleaseByTag(assetTag) : false;
}

bool UIBase::Release(const std::shared_ptr<Corvel::AssetHandle>& handle)
{
    AssetReference* reference = GetAssetReference();
    return reference ? reference->Release(handle) : false;
}

bool UIBase::Release(const std::string& address)
{
    AssetReference* reference = GetAssetReference();
    return reference ? reference->Release(address) : false;
}

Corvel::Task<Corvel::GameObject*> UIBase::LoadSceneNodeAsync(std::string assetName, Corvel::CancellationToken token)
{
    AssetReference* reference = GetAssetReference();
    if (!reference)
        co_return nullptr;
    // Name and token were taken by value, so they live in the coroutine's frame and do not depend
    // on the caller's variables.
    co_return co_await reference->LoadSceneNodeAsync(std::move(assetName), std::move(token));
}

void UIBase::DestroyChildWidgets()
{
    for (const auto& child : ListChild)
        child->OnDestroyWidget();
}

} // namespace QEL
