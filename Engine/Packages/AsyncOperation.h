#pragma once
/// Package operations: initialisation, updates, cache clean-up, loads, and custom work started with
/// `PackageSystem::StartOperation`. The package system's scheduler starts them in start order and
/// updates them every frame (`OnStart` once, then `OnUpdate` until done) until its time slice for the
/// frame is used up. An operation is awaitable (`co_await WaitFor(op, token)`: it has `IsDone`).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Delegate.h"
#include "Engine/Packages/OperationStatus.h"

namespace Corvel {

class AsyncOperationBase : public std::enable_shared_from_this<AsyncOperationBase>
{
public:
    using CompletedCallback = Delegate<void(AsyncOperationBase&)>;

    virtual ~AsyncOperationBase() = default;
    AsyncOperationBase(const AsyncOperationBase&) = delete;
    AsyncOperationBase& operator=(const AsyncOperationBase&) = delete;

    [[nodiscard]] OperationStatus Status() const noexcept { return m_Status; }
    /// Why the operation failed ("" otherwise).
    [[nodiscard]] const std::string& Error() const noexcept { return m_Error; }
    /// 0 to 1, as the operation sets it (the base never does).
    [[nodiscard]] float Progress() const noexcept { return m_Progress; }
    /// Succeeded or failed.
    [[nodiscard]] bool IsDone() const noexcept
    {
        return m_Status == OperationStatus::Succeed || m_Status == OperationStatus::Failed;
    }

    /// Runs `callback` once the operation is done; at once when it is done already. A callback that
    /// throws is logged.
    void AddCompleted(const CompletedCallback& callback);
    void RemoveCompleted(const CompletedCallback& callback);

    /// Runs the operation to its end within this call (started first when it has not been), then
    /// raises `Completed`. An operation that cannot finish without frames (a download, or one still
    /// running after 100000 updates) fails with "The operation cannot complete synchronously.", unless
    /// it says it may go on (`MustFinishSynchronously`): then the call returns with it still running.
    void WaitForAsyncComplete();

protected:
    AsyncOperationBase() = default;

    /// Called once, when the scheduler starts the operation.
    virtual void OnStart() {}
    /// Called each frame until the operation is done.
    virtual void OnUpdate() = 0;
    /// Called when the operation is dropped unfinished (the package system is destroyed).
    virtual void OnAbort() {}
    /// One step of a synchronous wait; the default updates once. Returns false when no progress can be
    /// made without frames.
    virtual bool OnWaitStep();
    /// Asked before each step of a synchronous wait: false ends the wait and leaves the operation
    /// running (for work that others wait on and that only frames can finish).
    [[nodiscard]] virtual bool MustFinishSynchronously() const { return true; }

    void SetProgress(float progress) noexcept { m_Progress = progress; }
    /// Ends the operation (nothing happens when it has ended) and raises `Completed`.
    void Succeed();
    void Fail(std::string error);

private:
    friend struct PackageOperationAccess;
    void Start();
    void Update();
    void Abort(const std::string& error);
    void RaiseCompleted();

    OperationStatus m_Status = OperationStatus::None;
    std::string m_Error;
    float m_Progress = 0.0f;
    bool m_Started = false;
    std::vector<CompletedCallback> m_Completed;
};

/// Base of custom operations: `OnStart` runs once, then `OnUpdate` every frame until it calls
/// `Succeed` or `Fail`.
class GameAsyncOperation : public AsyncOperationBase
{
protected:
    void OnStart() override = 0;
    void OnUpdate() override = 0;
    void OnAbort() override {}
};

/// The scheduler's access to operations (engine use).
struct PackageOperationAccess
{
    static void Start(AsyncOperationBase& op) { op.Start(); }
    static void Update(AsyncOperationBase& op) { op.Update(); }
    static void Abort(AsyncOperationBase& op, const std::string& error) { op.Abort(error); }
    static bool Started(const AsyncOperationBase& op) noexcept { return op.m_Started; }
    static void Fail(AsyncOperationBase& op, std::string error) { op.Fail(std::move(error)); }
    static void Succeed(AsyncOperationBase& op) { op.Succeed(); }
    static void SetProgress(AsyncOperationBase& op, float progress) noexcept { op.SetProgress(progress); }
};

} // namespace Corvel
