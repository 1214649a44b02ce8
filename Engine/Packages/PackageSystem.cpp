/*
 * Keeps the process-wide package registry and runs package operations in time-limited passes. All
 * of it works on one shared state object: starting an operation puts it into a list ordered by
 * priority, and a per-frame task calls the update pass that starts, steps and finally removes it.
 * An epoch number ties that task to one initialized period, so a task left from before a shutdown
 * ends itself when it next wakes. Initialization has to come before packages are created or
 * operations started.
 */
#include "Engine/Packages/PackageSystem.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Tasks/Tasks.h"

namespace Corvel {
namespace {

struct Entry
{
    std::shared_ptr<AsyncOperationBase> Op;
    int Priority = 0;
};

struct State
{
    bool Initialized = false;
    /// Bumped by every Initialize and Destroy: a driver of an older epoch ends.
    std::uint64_t Epoch = 0;
    /// The epoch of the running driver (0: none).
    std::uint64_t DriverEpoch = 0;
    std::int64_t TimeSlice = 30;
    CacheVerifyLevel VerifyLevel = CacheVerifyLevel::Middle;
    std::map<std::string, std::shared_ptr<AssetPackage>> Packages;
    std::shared_ptr<AssetPackage> Default;
    // Kept in descending priority; equal priorities stay in the order they were started.
    std::vector<Entry> Operations;
    std::function<std::int64_t()> Clock;
    // True while a pass runs, so that an operation calling Update does not start a nested pass.
    bool InUpdate = false;
};

State& S()
{
    // Built on first use, so it does not depend on the initialization order of other static
    // objects.
    static State s;
    return s;
}

// An injected clock takes the place of the steady clock. The pass uses differences between
// readings, so the starting point does not matter.
std::int64_t Now()
{
    State& s = S();
    if (s.Clock)
        return s.Clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Task<void> Driver(std::uint64_t epoch)
{
    // Also when the task runtime drops the frame (a scheduler reset): the next start makes a new one.
    struct Running
    {
        std::uint64_t Epoch;
        ~Running()
        {
            // A newer driver may already have registered itself when this frame is destroyed; its
            // mark must stay.
            if (S().DriverEpoch == Epoch)
                S().DriverEpoch = 0;
        }
    } running{epoch};
    while (true) {
        // The wait comes before the epoch check because Destroy may have run while the task slept.
        co_await NextFrame();
        if (S().Epoch != epoch)
            co_return;
        PackageSystem::Update();
    }
}

/// Starts the per-frame driver unless one of this epoch runs.
void EnsureDriver()
{
    State& s = S();
    if (!s.Initialized || s.DriverEpoch == s.Epoch)
        return;
    // Marked before the task is launched, so a further call in this epoch returns above and does
    // not add a second driver.
    s.DriverEpoch = s.Epoch;
    Driver(s.Epoch).Forget();
}

} // namespace

void PackageSystem::Initialize()
{
    State& s = S();
    if (!s.Initialized) {
        s.Initialized = true;
        ++s.Epoch;
    }
    EnsureDriver();
}

bool PackageSystem::IsInitialized() noexcept { return S().Initialized; }

void PackageSystem::Destroy()
{
    State& s = S();
    // Retires the current driver even if Initialize follows before the next frame: with epoch 3
    // running, Destroy makes it 4 and Initialize 5.
    ++s.Epoch;
    // The list is moved into a local so that code run by Abort can touch s.Operations without
    // invalidating this loop. The packages below are handled the same way.
    auto operations = std::move(s.Operations);
    s.Operations.clear();
    for (auto& e : operations)
        PackageOperationAccess::Abort(*e.Op, "The package system was destroyed.");
    auto packages = std::move(s.Packages);
    s.Packages.clear();
    s.Default.reset();
    for (auto& [name, package] : packages)
        package->Destroy();
    s.Initialized = false;
}

void PackageSystem::SetOperationSystemMaxTimeSlice(std::int64_t milliseconds)
{
    // Negative values become 0. With 0 a pass still steps its first operation, because Update
    // skips the time check for it.
    S().TimeSlice = std::max<std::int64_t>(milliseconds, 0);
}
std::int64_t PackageSystem::GetOperationSystemMaxTimeSlice() noexcept { return S().TimeSlice; }
void PackageSystem::SetCacheVerifyLevel(CacheVerifyLevel level) noexcept { S().VerifyLevel = level; }
CacheVerifyLevel PackageSystem::GetCacheVerifyLevel() noexcept { return S().VerifyLevel; }

std::shared_ptr<AssetPackage> PackageSystem::GetPackage(const std::string& packageName)
{
    auto& packages = S().Packages;
    auto it = packages.find(packageName);
    return it == packages.end() ? nullptr : it->second;
}

bool PackageSystem::ContainsPackage(const std::string& packageName) { return GetPackage(packageName) != nullptr; }

std::shared_ptr<AssetPackage> PackageSystem::CreatePackage(const std::string& packageName)
{
    State& s = S();
    if (!s.Initialized)
        throw InvalidOperationException("The package system is not initialized.");
    if (!PackageManifest::IsValidName(packageName))
        throw ArgumentException("'" + packageName + "' is not a valid package name.", "packageName");
    if (s.Packages.count(packageName))
        throw InvalidOperationException("The package '" + packageName + "' exists already.");
    // The new package is registered but does not become the default; SetDefaultPackage does that.
    auto package = std::make_shared<AssetPackage>(packageName);
    s.Packages.emplace(packageName, package);
    return package;
}

std::shared_ptr<AssetPackage> PackageSystem::GetDefaultPackage() { return S().Default; }
void PackageSystem::SetDefaultPackage(std::shared_ptr<AssetPackage> package) { S().Default = std::move(package); }

void PackageSystem::UnloadUnusedAssets()
{
    for (auto& [name, package] : S().Packages)
        package->UnloadUnusedAssets();
}

void PackageSystem::ForceUnloadAllAssets()
{
    for (auto& [name, package] : S().Packages)
        package->ForceUnloadAllAssets();
}

void PackageSystem::StartOperation(std::shared_ptr<AsyncOperationBase> operation, int priority)
{
    State& s = S();
    if (!s.Initialized)
        throw InvalidOperationException("The package system is not initialized.");
    if (!operation)
        throw ArgumentNullException("operation");
    EnsureDriver();
    // Finds the first entry of strictly lower priority. With priorities 5, 0, 0 a new 5 goes in at
    // index 1, behind the older 5, and a new 0 goes to the end.
    auto at = std::find_if(s.Operations.begin(), s.Operations.end(),
                           [&](const Entry& e) { return e.Priority < priority; });
    s.Operations.insert(at, Entry{std::move(operation), priority});
}

void PackageSystem::Update()
{
    State& s = S();
    if (!s.Initialized || s.InUpdate)
        return;
    s.InUpdate = true;
    struct Leave
    {
        // Runs on every way out, including the early return and an exception from an operation; a
        // flag left set would block all later passes.
        ~Leave() { S().InUpdate = false; }
    } leave;
    const std::int64_t start = Now();
    // Operations started during the pass wait for the next one; the list may grow meanwhile.
    std::vector<std::shared_ptr<AsyncOperationBase>> pass;
    // The copied pointers also keep the operations alive if a step calls Destroy, which empties
    // the list.
    pass.reserve(s.Operations.size());
    for (auto& e : s.Operations)
        pass.push_back(e.Op);
    bool first = true;
    for (auto& op : pass) {
        // Checked between operations, so a long step is not interrupted. With a slice of 30 and
        // checks reading 12 and then 31, two operations run and the third waits.
        if (!first && Now() - start >= s.TimeSlice)
            break;
        first = false;
        if (!PackageOperationAccess::Started(*op))
            PackageOperationAccess::Start(*op);
        PackageOperationAccess::Update(*op);
        // The step just run may have called Destroy; the remaining operations are aborted by then.
        if (!s.Initialized)
            return;
    }
    // Removal waits until the loop is over and also takes operations that finished outside this
    // pass.
    std::erase_if(s.Operations, [](const Entry& e) { return e.Op->IsDone(); });
}

void PackageSystem::Internal::SetClock(std::function<std::int64_t()> clock) { S().Clock = std::move(clock); }
std::size_t PackageSystem::Internal::OperationCount() noexcept { return S().Operations.size(); }

} // namespace Corvel
