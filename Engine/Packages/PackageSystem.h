#pragma once
/// The package system: the named packages, the default package, and the operation scheduler that
/// drives every package operation and load. `Initialize` starts its per-frame driver (a task on the
/// frame loop); `Destroy` ends every operation and load and drops every package, and `Initialize` may
/// follow again.
///
/// Each frame the scheduler starts new operations and updates running ones in start order (higher
/// priority first) until its time slice is used up, read on its clock (real time; tests inject one).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Engine/Packages/AssetPackage.h"
#include "Engine/Packages/AsyncOperation.h"

namespace Corvel {

class PackageSystem
{
public:
    /// Sets the system up. When it is up already, only restarts its driver if the task runtime dropped
    /// it (`Scheduler_Reset`); starting an operation does that too.
    static void Initialize();
    [[nodiscard]] static bool IsInitialized() noexcept;
    /// Ends every operation (Failed "The package system was destroyed."), every load and every package.
    static void Destroy();

    /// Milliseconds of scheduler work per frame (usually 30); at least one operation step runs each frame.
    static void SetOperationSystemMaxTimeSlice(std::int64_t milliseconds);
    [[nodiscard]] static std::int64_t GetOperationSystemMaxTimeSlice() noexcept;
    static void SetCacheVerifyLevel(CacheVerifyLevel level) noexcept;
    [[nodiscard]] static CacheVerifyLevel GetCacheVerifyLevel() noexcept;

    /// The package of this name, or null.
    [[nodiscard]] static std::shared_ptr<AssetPackage> GetPackage(const std::string& packageName);
    /// A new package; throws `InvalidOperationException` when one of that name exists or the system is
    /// not initialized, `ArgumentException` for a name that is not 1 to 64 of A-Z a-z 0-9 . _ -.
    static std::shared_ptr<AssetPackage> CreatePackage(const std::string& packageName);
    [[nodiscard]] static bool ContainsPackage(const std::string& packageName);
    /// The package every default-package query and load acts on (null before one is set).
    [[nodiscard]] static std::shared_ptr<AssetPackage> GetDefaultPackage();
    static void SetDefaultPackage(std::shared_ptr<AssetPackage> package);

    /// On every package.
    static void UnloadUnusedAssets();
    static void ForceUnloadAllAssets();

    /// Adds an operation to the scheduler (it starts in the next pass). Throws
    /// `InvalidOperationException` when the system is not initialized.
    static void StartOperation(std::shared_ptr<AsyncOperationBase> operation, int priority = 0);

    /// One scheduler pass; the driver calls it each frame (tests may call it by hand).
    static void Update();

    struct Internal
    {
        /// The scheduler's clock in milliseconds (null: the real monotonic clock).
        static void SetClock(std::function<std::int64_t()> clock);
        /// Operations in the scheduler.
        [[nodiscard]] static std::size_t OperationCount() noexcept;
    };
};

} // namespace Corvel
