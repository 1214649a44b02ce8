#pragma once
/// Cancellation: a `CancellationTokenSource` fires its `CancellationToken`s once, by an explicit `Cancel`,
/// a time-out on scaled frame time, or a linked token firing; `CancellationToken::ForObject` gives a token
/// that fires when a scene object is removed. Awaits that take a token end with
/// `OperationCanceledException` when it fires (see `SuppressCancellation` for the flag form).
/// Everything but `CancellationTokenSource::Cancel` and `IsCancellationRequested` is main-thread only.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace Corvel {

class GameObject;

namespace internal {
struct CancelState;
}

/// A callback registered on a token. Disposing or destroying it unregisters the callback.
class CancellationRegistration
{
public:
    CancellationRegistration() noexcept = default;
    CancellationRegistration(CancellationRegistration&& other) noexcept;
    CancellationRegistration& operator=(CancellationRegistration&& other) noexcept;
    CancellationRegistration(const CancellationRegistration&) = delete;
    CancellationRegistration& operator=(const CancellationRegistration&) = delete;
    ~CancellationRegistration() { Dispose(); }

    /// Unregisters the callback: it does not run after this returns. Safe to call more than once.
    void Dispose() noexcept
    {
        if (m_Id != 0)
            Unregister();
    }

private:
    void Unregister() noexcept;
    friend class CancellationToken;
    std::weak_ptr<internal::CancelState> m_State;
    /// The callback's slot on the state (plus one) and the slot's generation; 0 when not registered.
    std::uint64_t m_Id = 0;
};

/// A view of a cancellation that awaits and operations observe. The default token never fires.
class CancellationToken
{
public:
    CancellationToken() noexcept = default;

    /// The token that never fires.
    [[nodiscard]] static CancellationToken None() noexcept { return {}; }
    /// A token that fires when `Scheduler_NotifyObjectRemoved(sceneObject)` reports the object's removal.
    /// Every call for the same live object shares one cancellation; an object that has been removed
    /// already gives a token that has fired, null the token that never fires. Bound to the object's
    /// handle, not its address: a later object in the same memory has a cancellation of its own.
    [[nodiscard]] static CancellationToken ForObject(const GameObject* sceneObject);

    /// True once the token has fired (any thread).
    [[nodiscard]] bool IsCancellationRequested() const noexcept;
    /// False for the token that never fires.
    [[nodiscard]] bool CanBeCanceled() const noexcept { return m_State != nullptr; }
    /// Throws `OperationCanceledException` when the token has fired.
    void ThrowIfCancellationRequested() const;
    /// Runs `callback` when the token fires (at once, inside the call, when it has fired already).
    /// Callbacks run on the main thread, the latest registered first; one that throws is logged and the
    /// others still run. Registering and disposing cost O(1), however many callbacks the token has.
    [[nodiscard]] CancellationRegistration Register(std::function<void()> callback) const;

    friend bool operator==(const CancellationToken&, const CancellationToken&) = default;

private:
    friend class CancellationTokenSource;
    explicit CancellationToken(std::shared_ptr<internal::CancelState> state) noexcept : m_State(std::move(state)) {}
    std::shared_ptr<internal::CancelState> m_State;
};

/// Owns one cancellation. Move-only; destroying it stops its time-out and links but does not cancel, and
/// its tokens stay readable.
class CancellationTokenSource
{
public:
    CancellationTokenSource();
    /// A source that cancels itself after `seconds` of scaled frame time (see `CancelAfter`).
    explicit CancellationTokenSource(double seconds);
    CancellationTokenSource(CancellationTokenSource&& other) noexcept;
    CancellationTokenSource& operator=(CancellationTokenSource&& other) noexcept;
    CancellationTokenSource(const CancellationTokenSource&) = delete;
    CancellationTokenSource& operator=(const CancellationTokenSource&) = delete;
    ~CancellationTokenSource();

    /// A source that fires when any of `tokens` fires (at once when one has fired already), or when
    /// cancelled itself.
    [[nodiscard]] static CancellationTokenSource CreateLinkedTokenSource(std::initializer_list<CancellationToken> tokens);

    /// The token of this source (the never-firing token for a moved-from source).
    [[nodiscard]] CancellationToken Token() const noexcept { return CancellationToken(m_State); }
    [[nodiscard]] bool IsCancellationRequested() const noexcept;
    /// Fires the token. From another thread the flag is set at once and the callbacks run on the main
    /// thread when it next runs posted work.
    void Cancel();
    /// Fires the token after `seconds` of scaled frame time: each frame pass after this call adds the
    /// frame's scaled delta time, so a time scale of 0 never times out. 0 cancels at once, infinity never;
    /// a new call restarts the count. Throws `ArgumentOutOfRangeException` for a negative or NaN value.
    void CancelAfter(double seconds);

private:
    std::shared_ptr<internal::CancelState> m_State;
    std::vector<CancellationRegistration> m_Links;
};

} // namespace Corvel
