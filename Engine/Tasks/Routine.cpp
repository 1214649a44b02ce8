/*
 * Keeps the table of started routines and decides when each root coroutine frame is freed.
 * Starting a routine moves its frame into an entry and runs it to its first suspension; from then
 * on the table owns the frame, and handles are ids looked up afresh on each use. Stopping destroys
 * a suspended frame at once but only flags a running one, which `RoutineAwaiter` destroys at its
 * next await. A nested routine has no entry of its own: it shares the root's through its promise.
 */
#include "Engine/Tasks/Routine.h"

#include <memory>
#include <unordered_map>
#include <vector>

#include "Engine/Console/Console.h"
#include "Engine/Core/Exception.h"
#include "Engine/Core/MainThread.h"
#include "Engine/Tasks/SchedulerPrivate.h"

namespace Corvel::internal {
namespace {

struct RoutineTable
{
    // Entries sit behind `unique_ptr` so that their addresses survive a rehash: promises and
    // awaiters hold raw pointers to them.
    std::unordered_map<std::uint64_t, std::unique_ptr<RoutineEntry>> ById;
    std::unordered_map<const void*, std::vector<std::uint64_t>> ByOwner;
    // Starts at 1 because id 0 is the null handle. Ids are not reused, so a stale handle finds
    // nothing.
    std::uint64_t NextId = 1;
};

RoutineTable& T()
{
    static RoutineTable t;
    return t;
}

/// Takes the entry out of the tables; the caller frees it after destroying its frame.
std::unique_ptr<RoutineEntry> Remove(RoutineEntry& entry)
{
    RoutineTable& t = T();
    auto it = t.ById.find(entry.Id);
    if (it == t.ById.end())
        return nullptr;
    std::unique_ptr<RoutineEntry> owned = std::move(it->second);
    t.ById.erase(it);
    auto owner = t.ByOwner.find(entry.Owner);
    if (owner != t.ByOwner.end()) {
        std::vector<std::uint64_t>& ids = owner->second;
        for (auto id = ids.begin(); id != ids.end(); ++id)
            if (*id == entry.Id) {
                ids.erase(id);
                break;
            }
        if (ids.empty())
            t.ByOwner.erase(owner);
    }
    return owned;
}

void DestroyNow(RoutineEntry& entry)
{
    std::unique_ptr<RoutineEntry> owned = Remove(entry);
    if (!owned)
        return;
    // The frame's destructors may start or stop other routines: the entry is out of the tables already.
    std::coroutine_handle<> root = std::exchange(owned->Root, {});
    root.destroy();
}

void StopEntry(RoutineEntry& entry)
{
    // A running routine's frame is still executing, so freeing it here would pull it from under
    // its own code.
    if (entry.Running)
        entry.StopRequested = true;
    else
        DestroyNow(entry);
}

} // namespace

void FinishRoutine(RoutineEntry& entry) noexcept
{
    std::unique_ptr<RoutineEntry> owned = Remove(entry);
    // `owned` keeps `entry` alive until the frame's destructors have run.
    entry.Root.destroy();
}

void DestroyStoppedRoutine(RoutineEntry& entry) noexcept
{
    DestroyNow(entry);
}

void StopAllRoutines()
{
    RoutineTable& t = T();
    // Frames destroyed here may start new routines; repeat until only running ones (if any) are left.
    for (int round = 0; round < 16 && !t.ById.empty(); ++round) {
        // Works on a copy of the ids, since destroying a frame can add or erase entries and
        // invalidate iterators.
        std::vector<std::uint64_t> ids;
        ids.reserve(t.ById.size());
        for (auto& [id, entry] : t.ById)
            ids.push_back(id);
        for (std::uint64_t id : ids) {
            auto it = t.ById.find(id);
            if (it != t.ById.end())
                StopEntry(*it->second);
        }
    }
}

} // namespace Corvel::internal

namespace Corvel {

void Routine::promise_type::unhandled_exception() noexcept
{
    // A nested routine hands its error to the parent, where `ChildAwaiter::await_resume` rethrows
    // it.
    if (Parent) {
        Error = std::current_exception();
        return;
    }
    try {
        throw;
    } catch (const OperationCanceledException&) {
        // A cancelled wait ends the routine quietly, as it ends a task.
    } catch (...) {
        // An exception leaving this `noexcept` function would terminate the program, so a failure
        // to log is swallowed.
        try {
            Console::LogException(std::current_exception());
        } catch (...) {
        }
    }
}

RoutineHandle Routine::Start(const void* owner, Routine routine)
{
    if (!routine.m_Handle)
        return {};
    if (!MainThread::IsCurrent())
        throw InvalidOperationException("Routines start on the main thread only.");
    internal::RoutineTable& t = internal::T();
    auto entry = std::make_unique<internal::RoutineEntry>();
    internal::RoutineEntry& e = *entry;
    e.Id = t.NextId++;
    e.Owner = owner;
    e.Root = routine.m_Handle;
    e.Running = true;
    // Copied before the resume: a routine that ends without suspending frees `e` inside `Resume`.
    const RoutineHandle handle{e.Id};
    t.ById.emplace(e.Id, std::move(entry));
    t.ByOwner[owner].push_back(e.Id);
    Handle frame = std::exchange(routine.m_Handle, {});
    frame.promise().Entry = &e;
    internal::Resume(frame);
    return handle;
}

void Routine::Stop(RoutineHandle handle)
{
    internal::RoutineTable& t = internal::T();
    auto it = t.ById.find(handle.Id);
    if (it != t.ById.end())
        internal::StopEntry(*it->second);
}

void Routine::StopAll(const void* owner)
{
    internal::RoutineTable& t = internal::T();
    auto it = t.ByOwner.find(owner);
    if (it == t.ByOwner.end())
        return;
    // Copied because `Stop` erases from this list, and drops it once empty. Routines started for
    // the owner meanwhile are not in the copy and go on.
    const std::vector<std::uint64_t> ids = it->second;
    for (std::uint64_t id : ids)
        Stop(RoutineHandle{id});
}

bool Routine::IsRunning(RoutineHandle handle) noexcept
{
    internal::RoutineTable& t = internal::T();
    auto it = t.ById.find(handle.Id);
    // A routine flagged to stop reports false here, yet `Count` includes it until its frame is
    // destroyed.
    return it != t.ById.end() && !it->second->StopRequested;
}

std::size_t Routine::Count() noexcept
{
    return internal::T().ById.size();
}

} // namespace Corvel
