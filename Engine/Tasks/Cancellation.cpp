/*
 * Carries a cancellation to the callbacks registered for it, through a CancelState shared by
 * sources and tokens and held weakly by registrations. Explicit cancels, time-outs, linked sources
 * and object tokens all go through CancelNow, which sets the flag once and runs the callbacks on
 * the main thread, posting them there if needed. TickCancelTimers advances the running time-outs,
 * which sit in a global list. Only the flag is atomic; the callback slots, timer list and object
 * table have no lock, so registering, disposing and starting time-outs belong on the main thread.
 */
#include "Engine/Tasks/Cancellation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include "Engine/Console/Console.h"
#include "Engine/Core/Exception.h"
#include "Engine/Core/MainThread.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Tasks/SchedulerPrivate.h"

namespace Corvel::internal {

constexpr std::uint32_t kNoSlot = std::numeric_limits<std::uint32_t>::max();

/// A registered callback. Free slots are reused; the generation, raised each time a slot is freed,
/// tells a registration's callback from a later one in the same slot.
struct CallbackSlot
{
    std::function<void()> Callback;
    std::uint32_t Generation = 0;
    /// Neighbours in registration order; `Next` links the free slots.
    std::uint32_t Prev = kNoSlot;
    std::uint32_t Next = kNoSlot;
};

/// One cancellation. The list link is its place among the running time-outs.
struct CancelState : ListNode, std::enable_shared_from_this<CancelState>
{
    // Set once and not cleared again; it can be true before the callbacks have run, when they were
    // posted from another thread.
    std::atomic<bool> Canceled{false};
    std::vector<CallbackSlot> Slots;
    /// The latest registered callback (the end of the registration order).
    std::uint32_t Newest = kNoSlot;
    std::uint32_t FreeSlots = kNoSlot;
    double TimeoutSeconds = 0.0;
    double Elapsed = 0.0;
    // The frame in which the time-out was started; its delta is not counted.
    std::int64_t TimerFrame = 0;

    /// Appends `callback` to the registration order; returns its slot.
    std::uint32_t Add(std::function<void()> callback)
    {
        // The result is an index and not a reference, because growing Slots may move the elements.
        std::uint32_t index = FreeSlots;
        if (index == kNoSlot) {
            Slots.emplace_back();
            index = static_cast<std::uint32_t>(Slots.size() - 1);
        } else {
            FreeSlots = Slots[index].Next;
        }
        CallbackSlot& slot = Slots[index];
        slot.Callback = std::move(callback);
        slot.Prev = Newest;
        slot.Next = kNoSlot;
        if (Newest != kNoSlot)
            Slots[Newest].Next = index;
        Newest = index;
        return index;
    }

    /// Unlinks and frees a slot in use; returns its callback (destroyed by the caller, after the slots
    /// are consistent again: what it captures may dispose other registrations).
    std::function<void()> Take(std::uint32_t index) noexcept
    {
        // With callbacks in slots 0, 1 and 2, taking 1 links 0 and 2 to each other and puts 1 at
        // the head of the free list. The next Add reuses slot 1 as the newest, after 2.
        CallbackSlot& slot = Slots[index];
        if (slot.Prev != kNoSlot)
            Slots[slot.Prev].Next = slot.Next;
        if (slot.Next != kNoSlot)
            Slots[slot.Next].Prev = slot.Prev;
        else
            Newest = slot.Prev;
        std::function<void()> callback = std::move(slot.Callback);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly.
        slot.Callback = nullptr;
        ++slot.Generation;
        slot.Prev = kNoSlot;
        slot.Next = FreeSlots;
        FreeSlots = index;
        return callback;
    }
};

namespace {

/// An object's handle (slot and generation) as one key.
std::uint64_t HandleKey(std::uint32_t slot, std::uint32_t generation) noexcept
{
    // Slot 3 with generation 2 gives 0x0000000300000002; the sweep in ForObject splits the key
    // back into both halves.
    return (static_cast<std::uint64_t>(slot) << 32) | generation;
}

struct CancelGlobals
{
    static constexpr std::size_t kFirstSweep = 64;

    List Timers;
    /// Tokens of live objects by handle. An object freed without a removal (a template) leaves its
    /// entry behind; those are swept out when the table has doubled since the last sweep.
    std::unordered_map<std::uint64_t, std::shared_ptr<CancelState>> ObjectTokens;
    std::size_t SweepAt = kFirstSweep;
};

CancelGlobals& G()
{
    static CancelGlobals g;
    return g;
}

void RunCallbacks(const std::shared_ptr<CancelState>& state)
{
    // A state cancelled by hand may still have a time-out running, which ends here.
    state->Unlink();
    // Latest first; a callback may register or dispose others while this runs.
    while (state->Newest != kNoSlot) {
        // The slot is freed before the call, so a callback that disposes its own registration
        // finds a newer generation and does nothing. Newest is read afresh each round because
        // callbacks may change the order.
        std::function<void()> callback = state->Take(state->Newest);
        try {
            callback();
        } catch (...) {
            // Logged and not rethrown, so one failing callback does not keep the others from
            // running.
            Console::LogException(std::current_exception());
        }
    }
}

} // namespace

void CancelNow(const std::shared_ptr<CancelState>& state)
{
    // The exchange returns the old value, so when several threads cancel at once just one goes on
    // to the callbacks.
    if (!state || state->Canceled.exchange(true))
        return;
    if (MainThread::IsCurrent())
        RunCallbacks(state);
    else
        MainThread::Post([state] { RunCallbacks(state); });
}

void TickCancelTimers()
{
    CancelGlobals& g = G();
    if (g.Timers.Empty())
        return;
    const std::int64_t frame = Time::GetFrameCount();
    const double delta = Time::GetDeltaTime();
    List pending;
    List kept;
    // All timers move to a local list first, because callbacks may start or stop time-outs during
    // the loop. One started meanwhile lands in the global list and waits for the next tick.
    pending.SpliceBack(g.Timers);
    while (ListNode* n = pending.Front()) {
        auto* state = static_cast<CancelState*>(n);
        // A time-out of 0.5 s started in frame 10, with a delta of 0.2 s, counts 0.2, 0.4 and 0.6
        // in frames 11 to 13 and fires in frame 13.
        if (state->TimerFrame < frame)
            state->Elapsed += delta;
        if (state->TimerFrame < frame && state->Elapsed >= state->TimeoutSeconds) {
            // CancelNow returns early for a state that another thread has already cancelled, so
            // without this the node would stay at the front and the loop would not end.
            state->Unlink();
            // The extra reference keeps the state alive while its callbacks run, even if one of
            // them destroys the source.
            CancelNow(state->shared_from_this());
        } else {
            kept.PushBack(state);
        }
    }
    // Timers that go on are put ahead of those started during the loop, which keeps the starting
    // order.
    g.Timers.SpliceFront(kept);
}

void CancelObjectTokens(const GameObject* sceneObject)
{
    // Must be called before the object counts as destroyed; after that the call does nothing.
    if (!sceneObject || sceneObject->IsDestroyed())
        return;
    auto& tokens = G().ObjectTokens;
    auto it = tokens.find(HandleKey(sceneObject->HandleSlot(), sceneObject->HandleGeneration()));
    if (it == tokens.end())
        return;
    // The entry leaves the table before any callback runs, since a callback may call ForObject and
    // change the table.
    std::shared_ptr<CancelState> state = std::move(it->second);
    tokens.erase(it);
    CancelNow(state);
}

void ResetCancellation()
{
    // Nothing is cancelled here: time-outs and object entries are dropped without running their
    // callbacks.
    G().Timers.Clear();
    G().ObjectTokens.clear();
    G().SweepAt = CancelGlobals::kFirstSweep;
}

} // namespace Corvel::internal

namespace Corvel {

using internal::CancelState;

CancellationRegistration::CancellationRegistration(CancellationRegistration&& other) noexcept
    : m_State(std::move(other.m_State)), m_Id(std::exchange(other.m_Id, 0))
{
}

CancellationRegistration& CancellationRegistration::operator=(CancellationRegistration&& other) noexcept
{
    if (this != &other) {
        // Comes before the overwrite, because m_State and m_Id are the only way back to the
        // callback registered earlier.
        Dispose();
        m_State = std::move(other.m_State);
        m_Id = std::exchange(other.m_Id, 0);
    }
    return *this;
}

void CancellationRegistration::Unregister() noexcept
{
    if (std::shared_ptr<CancelState> state = m_State.lock()) {
        // The low half of the id holds the slot index plus one and the high half the generation.
        // An id of 0 wraps to the largest index and fails the size test below.
        const auto index = static_cast<std::uint32_t>(m_Id) - 1;
        const auto generation = static_cast<std::uint32_t>(m_Id >> 32);
        // A slot whose generation moved on has run or been disposed already.
        if (index < state->Slots.size() && state->Slots[index].Generation == generation)
            (void)state->Take(index); // the callback is destroyed here, once the slots are consistent
    }
    m_State.reset();
    m_Id = 0;
}

CancellationToken CancellationToken::ForObject(const GameObject* sceneObject)
{
    // A null object gives a token that never fires, a destroyed one a token that has fired
    // already. Calls for the same live object share one state through the table.
    if (!sceneObject)
        return {};
    if (sceneObject->IsDestroyed()) {
        auto fired = std::make_shared<CancelState>();
        fired->Canceled.store(true, std::memory_order_release);
        return CancellationToken(std::move(fired));
    }
    internal::CancelGlobals& g = internal::G();
    const std::uint64_t key = internal::HandleKey(sceneObject->HandleSlot(), sceneObject->HandleGeneration());
    auto it = g.ObjectTokens.find(key);
    if (it != g.ObjectTokens.end())
        return CancellationToken(it->second);
    if (g.ObjectTokens.size() >= g.SweepAt) {
        std::erase_if(g.ObjectTokens, [](const auto& entry) {
            return !internal::Handles::IsAliveChecked(static_cast<std::uint32_t>(entry.first >> 32),
                                                      static_cast<std::uint32_t>(entry.first));
        });
        // If a sweep at 64 entries leaves 40, the next comes at 80; if it leaves 10, the minimum
        // of 64 holds. This spreads the cost of the full scan over many insertions.
        g.SweepAt = std::max(internal::CancelGlobals::kFirstSweep, 2 * g.ObjectTokens.size());
    }
    auto state = std::make_shared<CancelState>();
    g.ObjectTokens.emplace(key, state);
    return CancellationToken(std::move(state));
}

bool CancellationToken::IsCancellationRequested() const noexcept
{
    // The acquire load pairs with the write that set the flag, so a thread that sees true also
    // sees what the cancelling thread wrote before it.
    return m_State && m_State->Canceled.load(std::memory_order_acquire);
}

void CancellationToken::ThrowIfCancellationRequested() const
{
    if (IsCancellationRequested())
        throw OperationCanceledException("The operation was canceled.");
}

CancellationRegistration CancellationToken::Register(std::function<void()> callback) const
{
    CancellationRegistration registration;
    if (!m_State || !callback)
        return registration;
    // A token that has fired runs the callback at once on the calling thread, and its exception
    // reaches the caller instead of the log. The registration returned is empty, as nothing is
    // left to dispose.
    if (IsCancellationRequested()) {
        callback();
        return registration;
    }
    const std::uint32_t index = m_State->Add(std::move(callback));
    registration.m_State = m_State;
    // Adding one keeps a valid id from being 0: slot 0 with generation 0 gives 1, and slot 2 with
    // generation 5 gives 5 in the high half and 3 in the low.
    registration.m_Id = (static_cast<std::uint64_t>(m_State->Slots[index].Generation) << 32) | (index + 1ull);
    return registration;
}

CancellationTokenSource::CancellationTokenSource() : m_State(std::make_shared<CancelState>()) {}

CancellationTokenSource::CancellationTokenSource(double seconds) : CancellationTokenSource()
{
    CancelAfter(seconds);
}

CancellationTokenSource::CancellationTokenSource(CancellationTokenSource&& other) noexcept
    : m_State(std::move(other.m_State)), m_Links(std::move(other.m_Links))
{
}

CancellationTokenSource& CancellationTokenSource::operator=(CancellationTokenSource&& other) noexcept
{
    if (this != &other) {
        // The old time-out is stopped and the old links are dropped, but the old state is not
        // cancelled, so tokens taken from it do not fire here.
        if (m_State)
            m_State->Unlink();
        m_Links.clear();
        m_State = std::move(other.m_State);
        m_Links = std::move(other.m_Links);
    }
    return *this;
}

CancellationTokenSource::~CancellationTokenSource()
{
    // The timer list holds plain pointers, so the state must leave it before it can be freed. A
    // time-out therefore ends with its source, even while tokens remain.
    if (m_State)
        m_State->Unlink();
}

CancellationTokenSource CancellationTokenSource::CreateLinkedTokenSource(std::initializer_list<CancellationToken> tokens)
{
    CancellationTokenSource source;
    for (const CancellationToken& token : tokens) {
        if (!token.CanBeCanceled())
            continue;
        if (token.IsCancellationRequested()) {
            // One fired token decides the result, so the remaining tokens need no links.
            source.Cancel();
            break;
        }
        // The link refers to the state and not to the local source, so it stays valid when the
        // source is moved to the caller. Being weak, it does not keep the state alive, and
        // CancelNow accepts the null that lock() then gives.
        std::weak_ptr<CancelState> weak = source.m_State;
        source.m_Links.push_back(token.Register([weak] { internal::CancelNow(weak.lock()); }));
    }
    return source;
}

bool CancellationTokenSource::IsCancellationRequested() const noexcept
{
    return m_State && m_State->Canceled.load(std::memory_order_acquire);
}

void CancellationTokenSource::Cancel()
{
    internal::CancelNow(m_State);
}

void CancellationTokenSource::CancelAfter(double seconds)
{
    if (std::isnan(seconds) || seconds < 0.0)
        throw ArgumentOutOfRangeException("seconds");
    // A moved-from source has no state, and a cancelled one cannot be timed again; a bad argument
    // throws in either case.
    if (!m_State || IsCancellationRequested())
        return;
    if (seconds == 0.0) {
        Cancel();
        return;
    }
    // A new call replaces the running time-out, and infinity just stops it.
    m_State->Unlink();
    if (std::isinf(seconds))
        return;
    m_State->TimeoutSeconds = seconds;
    m_State->Elapsed = 0.0;
    m_State->TimerFrame = Time::GetFrameCount();
    internal::G().Timers.PushBack(m_State.get());
}

} // namespace Corvel
