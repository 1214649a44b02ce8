/*
 * Takes one operation from its start to its end and tells listeners when it has ended. Start and
 * Update are called from outside, while WaitForAsyncComplete repeats the update work inside one
 * call; a standard exception from the start or update hooks becomes a failure. Both endings,
 * Succeed and Fail, set the final status once and then hand the stored callbacks to
 * RaiseCompleted.
 */
#include "Engine/Packages/AsyncOperation.h"

#include <algorithm>
#include <exception>

#include "Engine/Console/Console.h"

namespace Corvel {

void AsyncOperationBase::AddCompleted(const CompletedCallback& callback)
{
    if (!callback)
        return;
    // The stored list is raised only once, so a callback added after the end has to run here.
    if (IsDone()) {
        try {
            callback(*this);
        } catch (const std::exception& e) {
            Console::LogError(std::string("An operation's completion callback failed: ") + e.what());
        }
        return;
    }
    m_Completed.push_back(callback);
}

void AsyncOperationBase::RemoveCompleted(const CompletedCallback& callback)
{
    // Removes one match only; a callback added twice needs two removals.
    auto it = std::find(m_Completed.begin(), m_Completed.end(), callback);
    if (it != m_Completed.end())
        m_Completed.erase(it);
}

bool AsyncOperationBase::OnWaitStep()
{
    OnUpdate();
    return true;
}

void AsyncOperationBase::WaitForAsyncComplete()
{
    if (IsDone())
        return;
    // A completion callback may release the last outside owner, and the loop still reads members
    // afterwards.
    const auto keep = shared_from_this();
    Start();
    // An operation that needs frames (a custom one waiting for something) must not hang the caller.
    constexpr int maxSteps = 100000;
    // Steps 0 to 99999 each do work; reaching 100000 unfinished fails the operation.
    for (int step = 0; !IsDone(); ++step) {
        if (!MustFinishSynchronously())
            return;
        if (step == maxSteps) {
            Fail("The operation cannot complete synchronously.");
            break;
        }
        bool progressed = false;
        try {
            progressed = OnWaitStep();
        } catch (const std::exception& e) {
            Fail(e.what());
            break;
        }
        if (!progressed && !IsDone())
            Fail("The operation cannot complete synchronously.");
    }
}

void AsyncOperationBase::Start()
{
    if (m_Started)
        return;
    m_Started = true;
    if (m_Status == OperationStatus::None)
        m_Status = OperationStatus::Processing;
    try {
        OnStart();
    } catch (const std::exception& e) {
        Fail(e.what());
    }
}

void AsyncOperationBase::Update()
{
    if (IsDone())
        return;
    try {
        OnUpdate();
    } catch (const std::exception& e) {
        Fail(e.what());
    }
}

void AsyncOperationBase::Abort(const std::string& error)
{
    if (IsDone())
        return;
    try {
        OnAbort();
    } catch (const std::exception& e) {
        Console::LogError(std::string("An operation's abort failed: ") + e.what());
    }
    // Has no effect when OnAbort already ended the operation itself.
    Fail(error);
}

void AsyncOperationBase::Succeed()
{
    if (IsDone())
        return;
    m_Status = OperationStatus::Succeed;
    RaiseCompleted();
}

void AsyncOperationBase::Fail(std::string error)
{
    if (IsDone())
        return;
    m_Status = OperationStatus::Failed;
    m_Error = std::move(error);
    RaiseCompleted();
}

void AsyncOperationBase::RaiseCompleted()
{
    // The list is moved out first, so a callback may add or remove others without disturbing this
    // loop.
    auto callbacks = std::move(m_Completed);
    m_Completed.clear();
    for (auto& callback : callbacks) {
        try {
            callback(*this);
        } catch (const std::exception& e) {
            Console::LogError(std::string("An operation's completion callback failed: ") + e.what());
        }
    }
}

} // namespace Corvel
