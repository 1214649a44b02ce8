#include "Engine/Tasks/Cancellation.h"

#include <atomic>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "Engine/Console/Console.h"
#include "Engine/Core/Exception.h"
#include "Engine/Core/MainThread.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Tasks/SchedulerPrivate.h"

namespace Corvel::internal {

/// One cancellation. The list link is its place among the running time-outs.
struct CancelState : ListNode, std::enable_shared_from_this<CancelState>
{
    std::atomic<bool> Canceled{false};
    std::vector<std::pair<std::uint64_t, std::function<void()>>> Callbacks;
    std::uint64_t NextId = 1;
    double TimeoutSeconds = 0.0;
    double Elapsed = 0.0;
    std::int64_t TimerFrame = 0;
};

namespace {

struct CancelGlobals
{
    List Timers;
    std::unordered_map<const void*, std::shared_ptr<CancelState>> ObjectTokens;
};

CancelGlobals& G()
{
    static CancelGlobals g;
    return g;
}

void RunCallbacks(const std::shared_ptr<CancelState>& state)
{
    state->Unlink();
    // Latest first; a callback may register or dispose others while this runs.
    while (!state->Callbacks.empty()) {
        std::function<void()> callback = std::move(state->Callbacks.back().second);
        state->Callbacks.pop_back();
        try {
            callback();
        } catch (...) {
            Console::LogException(std::current_exception());
        }
    }
}

} // namespace

void CancelNow(const std::shared_ptr<CancelState>& state)
{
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
    pending.SpliceBack(g.Timers);
    while (ListNode* n = pending.Front()) {
        auto* state = static_cast<CancelState*>(n);
        if (state->TimerFrame < frame)
            state->Elapsed += delta;
        if (state->TimerFrame < frame && state->Elapsed >= state->TimeoutSeconds) {
            state->Unlink();
            CancelNow(state->shared_from_this());
        } else {
            kept.PushBack(state);
        }
    }
    g.Timers.SpliceFront(kept);
}

void CancelObjectTokens(const void* sceneObject)
{
    auto& tokens = G().ObjectTokens;
    auto it = tokens.find(sceneObject);
    if (it == tokens.end())
        return;
    std::shared_ptr<CancelState> state = std::move(it->second);
    tokens.erase(it);
    CancelNow(state);
}

void ResetCancellation()
{
    G().Timers.Clear();
    G().ObjectTokens.clear();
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
        Dispose();
        m_State = std::move(other.m_State);
        m_Id = std::exchange(other.m_Id, 0);
    }
    return *this;
}

void CancellationRegistration::Unregister() noexcept
{
    if (std::shared_ptr<CancelState> state = m_State.lock()) {
        auto& callbacks = state->Callbacks;
        for (auto it = callbacks.begin(); it != callbacks.end(); ++it)
            if (it->first == m_Id) {
                callbacks.erase(it);
                break;
            }
    }
    m_State.reset();
    m_Id = 0;
}

CancellationToken CancellationToken::ForObject(const void* sceneObject)
{
    if (!sceneObject)
        return {};
    std::shared_ptr<CancelState>& state = internal::G().ObjectTokens[sceneObject];
    if (!state)
        state = std::make_shared<CancelState>();
    return CancellationToken(state);
}

bool CancellationToken::IsCancellationRequested() const noexcept
{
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
    if (IsCancellationRequested()) {
        callback();
        return registration;
    }
    const std::uint64_t id = m_State->NextId++;
    m_State->Callbacks.emplace_back(id, std::move(callback));
    registration.m_State = m_State;
    registration.m_Id = id;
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
            source.Cancel();
            break;
        }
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
    if (!m_State || IsCancellationRequested())
        return;
    if (seconds == 0.0) {
        Cancel();
        return;
    }
    m_State->Unlink();
    if (std::isinf(seconds))
        return;
    m_State->TimeoutSeconds = seconds;
    m_State->Elapsed = 0.0;
    m_State->TimerFrame = Time::GetFrameCount();
    internal::G().Timers.PushBack(m_State.get());
}

} // namespace Corvel
