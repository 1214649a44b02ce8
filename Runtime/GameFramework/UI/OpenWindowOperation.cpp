/*
 * Polls the asset handle copied from the window at construction and turns its end into success or
 * failure; a handle the window receives later is not seen.
 */
#include "GameFramework/UI/OpenWindowOperation.h"

#include "GameFramework/UI/UIWindow.h"

namespace QEL {

OpenWindowOperation::OpenWindowOperation(std::shared_ptr<UIWindow> window)
    : _window(std::move(window)), _handle(_window ? _window->GetHandle() : nullptr)
{
}

void OpenWindowOperation::OnStart() { _steps = ESteps::Waiting; }

void OpenWindowOperation::OnUpdate()
{
    if (_steps != ESteps::Waiting)
        return;
    if (!_handle || !_handle->IsValid()) {
        _steps = ESteps::Done;
        Fail(InvalidHandleMessage);
        return;
    }
    if (!_handle->IsDone())
        return;
    _steps = ESteps::Done;
    if (_handle->GetAssetObject())
        Succeed();
    else
        Fail(AssetObjectNullMessage);
}

void OpenWindowOperation::WaitForAsyncComplete()
{
    // Without a handle nothing is forced here, and the next update fails the operation. The handle
    // finishes first so that the update run by the base call finds it done.
    if (_handle && _steps != ESteps::Done) {
        _handle->WaitForAsyncComplete();
        // Starts the operation when the scheduler has not yet, and updates it to its end.
        GameAsyncOperation::WaitForAsyncComplete();
    }
}

} // namespace QEL
