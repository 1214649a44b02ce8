#pragma once
/// Base of every launcher stage: a procedure of the single procedure machine, plus the conventions the
/// stages share.
///
/// - Machine. `OnEnter` of this base records the machine the stage was entered with (`Owner()`); every
///   change goes to that machine, with no completion action.
/// - Attempts. Every entry begins a new attempt (`CurrentAttempt()`), and `BeginAttempt()` begins one
///   for a retry that repeats the stage's body. An attempt is current while the stage is the current
///   stage of its machine and no newer attempt began; leaving the stage, a newer attempt and the
///   machine's destruction make it stale for good. Long bodies, dialog actions and late steps take the
///   attempt they belong to and check it before they act:
///       Attempt attempt = CurrentAttempt();
///       auto wait = Wait(1.0);
///       co_await wait;
///       if (!attempt.IsCurrent()) co_return;   // left, retried, or destroyed meanwhile
///       ChangeStage<ProcedurePreload>(attempt);
///   `ChangeStage` checks the attempt itself and does nothing for a stale one, so a second tap on a
///   retry button, or a body that resumes after its stage was left, never changes the stage again nor
///   starts a second parallel body. The attempt is a value: it stays safe to test after the stage
///   object is gone, so a coroutine frame may test it before touching `this`.
/// - Waits. `Wait(seconds)` is a delay on the frame loop's real (unscaled) frame time, so a game speed
///   of 0 does not stall the start-up.
/// - Screen. `Status(text)` and `Progress(value)` write to the loading screen (`UILoadMgr::Instance()`);
///   `Dialog(message, apply, cancel)` shows its one modal tip (a null cancel runs apply).
///   `FailureText(prefix, error)` builds a package failure's message: the stage's prefix (which ends in
///   "点击确认重试 \n \n <color=#FF0000>原因"), the operation's error, then "</color>". `Quit()` quits the
///   application. Without a loading screen the screen calls throw `InvalidOperationException` (the
///   screen is required).
/// - Texts come from `LoadText::Instance()` each time they are shown. The game code may replace them, so
///   they are filled with `FormatLabel`, which never throws: a malformed template is shown as it is and
///   logged as a warning.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Engine/Console/Console.h"
#include "Engine/Core/Exception.h"
#include "Engine/Tasks/Awaitables.h"
#include "GameFramework/Utility/UtilityText.h"
#include "GameFramework/Procedure/ProcedureBase.h"

namespace GameMain {

class ProcedureBase : public QEL::ProcedureBase
{
public:
    using ProcedureOwner = QEL::ProcedureBase::ProcedureOwner;

    /// Whether the stage wants the platform's own dialogs; for the game code, nothing in the launcher
    /// reads it.
    [[nodiscard]] virtual bool UseNativeDialog() const = 0;

    /// One run of a stage's body; see the class comment.
    class Attempt
    {
    public:
        Attempt() = default;
        /// The stage is current, this is its newest attempt, and the stage still exists.
        [[nodiscard]] bool IsCurrent() const noexcept;

    private:
        friend class ProcedureBase;
        struct State;
        Attempt(std::shared_ptr<const State> state, unsigned long long generation) noexcept
            : m_State(std::move(state)), m_Generation(generation) {}
        std::shared_ptr<const State> m_State;
        unsigned long long m_Generation = 0;
    };

    ~ProcedureBase() override;

    /// The machine of the last entry; null before it and after the machine's destruction.
    [[nodiscard]] ProcedureOwner* Owner() const noexcept;
    /// The attempt of the current entry (stale once the stage was left).
    [[nodiscard]] Attempt CurrentAttempt() const noexcept;

    struct Internal
    {
        /// Called with every stage as it is entered, before its own entry runs (tests, benchmarks);
        /// null removes it.
        static void SetEntryObserver(std::function<void(const ProcedureBase&)> observer);
    };

protected:
    ProcedureBase();

    /// Records the machine and begins an attempt; an override calls this base first.
    Corvel::Task<> OnEnter(ProcedureOwner& procedureOwner) override;
    void OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) override;
    void OnDestroy(ProcedureOwner& procedureOwner) override;

    /// Begins a newer attempt (a retry of the body); every older one is stale from now on. While the
    /// stage is not current the new attempt is stale too.
    Attempt BeginAttempt() noexcept;

    /// Changes the recorded machine to T when `attempt` is current; true when it did. A missing stage
    /// fails as the machine says (logged, the launcher stays).
    template <class T>
    bool ChangeStage(const Attempt& attempt)
    {
        if (!attempt.IsCurrent())
            return false;
        ChangeState<T>(Owner());
        return true;
    }

    /// Real-time delay on the frame loop (at least one frame). Await it from a local.
    [[nodiscard]] static Corvel::internal::DelayAwaiter Wait(double seconds) noexcept
    {
        return Corvel::Delay(seconds, Corvel::TimeKind::Real);
    }

    /// The loading screen's status line.
    static void Status(const std::string& text);
    /// The loading screen's progress slider, 0 to 1.
    static void Progress(float value);
    /// The loading screen's tip dialog; a null cancel makes both buttons run apply.
    static void Dialog(const std::string& message, std::function<void()> apply, std::function<void()> cancel);
    /// A dialog whose buttons both quit.
    static void QuitDialog(const std::string& message);
    /// prefix + error + "</color>".
    [[nodiscard]] static std::string FailureText(std::string_view prefix, std::string_view error);
    /// Quits the application.
    static void Quit();

    /// `Utility::Text::Format(label, args...)`, or the label itself when it is no valid template for them.
    template <class... TArgs>
    [[nodiscard]] static std::string FormatLabel(const std::string& label, const TArgs&... args)
    {
        try {
            return QEL::Utility::Text::Format(label, args...);
        } catch (const Corvel::FormatException& error) {
            Corvel::Console::LogWarning("Launcher text '" + label + "' is not a valid template: " + error.what());
            return label;
        }
    }

private:
    std::shared_ptr<Attempt::State> m_AttemptState;
    ProcedureOwner* m_ProcedureOwner = nullptr;
};

} // namespace GameMain
