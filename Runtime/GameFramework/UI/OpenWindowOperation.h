#pragma once
/// The operation the window module returns when it opens a window: it ends once the window's template
/// load has ended, Succeeded when the template loaded, Failed otherwise. Started on the asset package's
/// scheduler; awaitable like every package operation.

#include <cstdint>
#include <memory>

#include "Engine/Packages/AsyncOperation.h"
#include "Engine/Packages/PackageHandles.h"

namespace QEL {

class UIWindow;

class OpenWindowOperation final : public Corvel::GameAsyncOperation
{
public:
    /// The failure text of a load that ended without an object.
    static constexpr const char* AssetObjectNullMessage = "AssetObject is null.";
    /// The failure text when the window holds no usable handle (none started, or released by a close).
    static constexpr const char* InvalidHandleMessage = "The window's asset handle is invalid.";

    explicit OpenWindowOperation(std::shared_ptr<UIWindow> window);

    /// The window being opened.
    [[nodiscard]] UIWindow* Window() const noexcept { return _window.get(); }
    [[nodiscard]] const std::shared_ptr<UIWindow>& WindowPtr() const noexcept { return _window; }

    /// Forces the template load to finish now (the window is prepared before this returns when it
    /// loads), then brings the operation up to date.
    void WaitForAsyncComplete();

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    enum class ESteps : std::uint8_t
    {
        None = 0,
        Waiting = 1,
        Done = 2,
    };

    std::shared_ptr<UIWindow> _window;
    std::shared_ptr<Corvel::AssetHandle> _handle;
    ESteps _steps = ESteps::None;
};

} // namespace QEL
