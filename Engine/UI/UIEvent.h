#pragma once
/// A multicast event of UI widgets (a button's click, a slider's value): listeners run in the order they
/// were added. `Invoke` calls the listeners as they were when it started; listeners added or removed
/// meanwhile take effect from the next call. An exception from a listener propagates to the caller
/// (the event system logs it) and the remaining listeners of that call do not run.
///
///     button->onClick.AddListener(Delegate<void()>(this, &Panel::OnStart));
///     auto token = slider->onValueChanged.AddListener([](float v) { ... });   // keep to remove it
///     slider->onValueChanged.RemoveListener(token);

#include <type_traits>
#include <utility>
#include <vector>

#include "Engine/Core/Delegate.h"

namespace Corvel {

template <class... Args>
class UIEvent
{
public:
    using Listener = Delegate<void(Args...)>;

    /// Adds a listener; a null one is ignored.
    void AddListener(const Listener& listener)
    {
        if (listener)
            m_Listeners.push_back(listener);
    }
    /// Adds a functor; returns the delegate that removes it.
    template <class F, class = std::enable_if_t<!std::is_convertible_v<F, Listener> &&
                                                std::is_invocable_v<std::decay_t<F>&, Args...>>>
    Listener AddListener(F&& functor)
    {
        Listener listener(std::forward<F>(functor));
        m_Listeners.push_back(listener);
        return listener;
    }
    /// Removes every listener equal to `listener` (see `Delegate` for equality).
    void RemoveListener(const Listener& listener)
    {
        std::erase_if(m_Listeners, [&](const Listener& l) { return l == listener; });
    }
    void RemoveAllListeners() noexcept { m_Listeners.clear(); }
    [[nodiscard]] int GetListenerCount() const noexcept { return static_cast<int>(m_Listeners.size()); }

    void Invoke(Args... args) const
    {
        const std::vector<Listener> calls = m_Listeners;
        for (const Listener& l : calls)
            l(args...);
    }

private:
    std::vector<Listener> m_Listeners;
};

} // namespace Corvel
