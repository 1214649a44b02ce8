#pragma once
/// `LoadAssetsByTagOperation<T>`: a custom package operation that loads every asset of one tag in the
/// package system's default package, all at once, and completes when every load is done: `Succeed`
/// with the assets as T in the package's order, or `Failed` with the first failed load's error (in that
/// order) or "资源类型转换失败：<name>" for an asset that is not a T. Progress is the index of the first
/// unfinished load over their number. The operation holds its handles until `ReleaseHandle`, also
/// after a failure.
///
///     auto op = std::make_shared<LoadAssetsByTagOperation<Corvel::TextAsset>>("ui");
///     Corvel::PackageSystem::StartOperation(op);
///     co_await Corvel::WaitFor(op, token);
///     ... op->AssetObjects() ...
///     op->ReleaseHandle();

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Packages/AsyncOperation.h"
#include "Engine/Packages/PackageSystem.h"

namespace QEL {

template <class T>
class LoadAssetsByTagOperation final : public Corvel::GameAsyncOperation
{
public:
    enum class ESteps : int
    {
        None = 0,
        LoadAssets = 1,
        CheckResult = 2,
        Done = 3,
    };

    explicit LoadAssetsByTagOperation(std::string tag) : _tag(std::move(tag)) {}

    /// The assets (empty unless succeeded).
    [[nodiscard]] const std::vector<std::shared_ptr<T>>& AssetObjects() const noexcept { return m_AssetObjects; }

    /// Releases every handle in order and forgets them.
    void ReleaseHandle()
    {
        for (auto& handle : _handles)
            handle->Release();
        _handles.clear();
    }

protected:
    void OnStart() override { _steps = ESteps::LoadAssets; }

    void OnUpdate() override
    {
        if (_steps == ESteps::LoadAssets) {
            std::shared_ptr<Corvel::AssetPackage> package = Corvel::PackageSystem::GetDefaultPackage();
            if (package == nullptr) {
                SetFinish(false, "The package system has no default package.");
                return;
            }
            const std::vector<Corvel::PackageAssetInfo> infos = package->GetAssetInfos(_tag);
            _handles.reserve(infos.size());
            for (const Corvel::PackageAssetInfo& info : infos)
                _handles.push_back(package->LoadAssetAsync(info));
            _steps = ESteps::CheckResult;
        }
        if (_steps != ESteps::CheckResult)
            return;
        for (std::size_t i = 0; i < _handles.size(); ++i) {
            if (!_handles[i]->IsDone()) {
                SetProgress(static_cast<float>(i) / static_cast<float>(_handles.size()));
                return;
            }
        }
        m_AssetObjects.reserve(_handles.size());
        for (const auto& handle : _handles) {
            if (handle->Status() != Corvel::OperationStatus::Succeed) {
                m_AssetObjects.clear();
                SetFinish(false, handle->LastError());
                return;
            }
            std::shared_ptr<T> asset = handle->template GetAssetObject<T>();
            if (asset == nullptr) {
                const std::shared_ptr<Corvel::AssetObject> object = handle->GetAssetObject();
                m_AssetObjects.clear();
                SetFinish(false, "资源类型转换失败：" + (object != nullptr ? object->GetName() : std::string()));
                return;
            }
            m_AssetObjects.push_back(std::move(asset));
        }
        SetFinish(true, "");
    }

private:
    void SetFinish(bool succeed, std::string error)
    {
        _steps = ESteps::Done;
        if (succeed)
            Succeed();
        else
            Fail(std::move(error));
    }

    std::string _tag;
    ESteps _steps = ESteps::None;
    std::vector<std::shared_ptr<Corvel::AssetHandle>> _handles;
    std::vector<std::shared_ptr<T>> m_AssetObjects;
};

} // namespace QEL
