#pragma once
/// The timer module component: fetches the timer manager when created and forwards the everyday part
/// of its interface; the rest is reached through the manager.

#include <memory>
#include <type_traits>
#include <utility>

#include "GameFramework/GameFrameworkModuleBase.h"
#include "GameFramework/Timer/TimerManager.h"

namespace QEL {

class TimerModule : public GameFrameworkModuleBase
{
public:
    using Action = TimerManager::Action;

    /// Every member throws "TimerMgr is invalid." when the module holds no manager.
    int AddTimer(Action callback, float time, bool isLoop = false, bool isUnscaled = false)
    {
        return Manager().AddTimer(std::move(callback), time, isLoop, isUnscaled);
    }
    template <class F, std::enable_if_t<std::is_invocable_v<std::decay_t<F>&> &&
                                            !std::is_convertible_v<F, Action>, int> = 0>
    int AddTimer(F&& callback, float time, bool isLoop = false, bool isUnscaled = false)
    {
        return AddTimer(Action(std::forward<F>(callback)), time, isLoop, isUnscaled);
    }
    void Stop(int timerId) { Manager().Stop(timerId); }
    void RemoveTimer(int timerId) { Manager().RemoveTimer(timerId); }
    void Resume(int timerId) { Manager().Resume(timerId); }
    [[nodiscard]] bool IsRunning(int timerId) { return Manager().IsRunning(timerId); }
    void RemoveAllTimer() { Manager().RemoveAllTimer(); }
    void AddSystemTimer(TimerManager::SystemTimerCallback callBack, int _refrushInterval = 100)
    {
        (void)Manager().AddSystemTimer(std::move(callBack), _refrushInterval);
    }

protected:
    void OnCreate() override;

private:
    TimerManager& Manager();

    std::shared_ptr<TimerManager> _timerManager;
};

} // namespace QEL
