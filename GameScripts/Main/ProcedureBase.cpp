/*
 * Gives launcher stages a way to tell whether delayed work still belongs to the present run, plus
 * shared access to the loading screen. Each stage owns a small state record that its attempts
 * share; entering, retrying, leaving and destroying change the record, and an attempt compares
 * itself with it. Work that resumes late therefore needs only its attempt, not the stage.
 */
#include "GameScripts/Main/ProcedureBase.h"

#include "Engine/Core/Exception.h"
#include "Engine/Runtime/Application.h"
#include "GameScripts/Main/UILoadMgr.h"

CORVEL_TYPE(GameMain::ProcedureBase, "GameMain.ProcedureBase", QEL::ProcedureBase)

namespace GameMain {

namespace {

std::function<void(const ProcedureBase&)>& EntryObserver()
{
    static std::function<void(const ProcedureBase&)> observer;
    return observer;
}

} // namespace

void ProcedureBase::Internal::SetEntryObserver(std::function<void(const ProcedureBase&)> observer)
{
    EntryObserver() = std::move(observer);
}

// Shared with every attempt handed out, so it outlives the stage for as long as one of them is
// held.
struct ProcedureBase::Attempt::State
{
    unsigned long long Generation = 0;
    bool Current = false;
    bool Alive = true;
};

bool ProcedureBase::Attempt::IsCurrent() const noexcept
{
    // The null test covers a default-constructed attempt, which is never current.
    return m_State != nullptr && m_State->Alive && m_State->Current && m_State->Generation == m_Generation;
}

ProcedureBase::ProcedureBase() : m_AttemptState(std::make_shared<Attempt::State>()) {}

ProcedureBase::~ProcedureBase()
{
    // Attempts may still hold the record after this, and this flag is how they learn that the
    // stage is gone.
    m_AttemptState->Alive = false;
}

ProcedureBase::ProcedureOwner* ProcedureBase::Owner() const noexcept
{
    return m_ProcedureOwner;
}

ProcedureBase::Attempt ProcedureBase::CurrentAttempt() const noexcept
{
    return Attempt(m_AttemptState, m_AttemptState->Generation);
}

ProcedureBase::Attempt ProcedureBase::BeginAttempt() noexcept
{
    ++m_AttemptState->Generation;
    return CurrentAttempt();
}

Corvel::Task<> ProcedureBase::OnEnter(ProcedureOwner& procedureOwner)
{
    QEL::ProcedureBase::OnEnter(procedureOwner).Forget();
    m_ProcedureOwner = &procedureOwner;
    m_AttemptState->Current = true;
    (void)BeginAttempt();
    // Runs after the machine and the attempt are set, so the observer can already read both from
    // the stage.
    if (EntryObserver())
        EntryObserver()(*this);
    return Corvel::Task<>::Completed();
}

void ProcedureBase::OnLeave(ProcedureOwner& procedureOwner, bool isShutdown)
{
    // Marked stale before the base call, so nothing that runs inside it sees a current attempt.
    m_AttemptState->Current = false;
    // The number only grows: a first entry gives 1, leaving makes it 2 and the next entry 3, so an
    // attempt holding 1 stays stale after re-entry.
    ++m_AttemptState->Generation;
    QEL::ProcedureBase::OnLeave(procedureOwner, isShutdown);
}

void ProcedureBase::OnDestroy(ProcedureOwner& procedureOwner)
{
    m_AttemptState->Current = false;
    ++m_AttemptState->Generation;
    // The pointer is dropped only if it names the machine being destroyed; the attempts go stale
    // in either case.
    if (m_ProcedureOwner == &procedureOwner)
        m_ProcedureOwner = nullptr;
    QEL::ProcedureBase::OnDestroy(procedureOwner);
}

namespace {

UILoadMgr& Screen()
{
    UILoadMgr* screen = UILoadMgr::Instance();
    if (screen == nullptr)
        throw Corvel::InvalidOperationException("The loading screen is required: there is no UILoadMgr.");
    return *screen;
}

} // namespace

void ProcedureBase::Status(const std::string& text)
{
    Screen().Show(text);
}

void ProcedureBase::Progress(float value)
{
    Screen().ShowProgress(value);
}

void ProcedureBase::Dialog(const std::string& message, std::function<void()> apply, std::function<void()> cancel)
{
    Screen().ShowTip(message, std::move(apply), std::move(cancel));
}

void ProcedureBase::QuitDialog(const std::string& message)
{
    Dialog(message, &ProcedureBase::Quit, &ProcedureBase::Quit);
}

std::string ProcedureBase::FailureText(std::string_view prefix, std::string_view error)
{
    std::string text(prefix);
    text += error;
    text += "</color>";
    return text;
}

void ProcedureBase::Quit()
{
    Corvel::Application::Quit();
}

} // namespace GameMain
