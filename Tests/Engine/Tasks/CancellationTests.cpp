/*
 * Checks how cancellation reaches waiting tasks, callbacks and linked sources. Small coroutines
 * wait on a delay or an operation with a token and turn the outcome into a value; the tests cancel
 * the source, step the scheduler with Frame and then read the result. Cancel sets the flag at
 * once, but a suspended task continues only in a later scheduler pass, so the order of Cancel,
 * Frame and the checks matters. When Cancel is called on another thread, the main thread must run
 * its posted work before that pass.
 */
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Scene/World.h"
#include "Tests/Engine/Tasks/TaskFixture.h"

using namespace Corvel;
using namespace TaskTestsNs;

namespace {

/// "done", "canceled: <message>" or "" while waiting.
Task<std::string> DelayOrCancel(double seconds, CancellationToken token)
{
    try {
        co_await Delay(seconds, token);
    } catch (const OperationCanceledException& error) {
        co_return std::string("canceled: ") + error.what();
    }
    co_return "done";
}

// Gives true when the delay ran out and false when it was canceled; no exception reaches the
// caller.
Task<bool> SuppressedDelay(double seconds, CancellationToken token)
{
    co_return co_await SuppressCancellation(Delay(seconds, token));
}

// Lets the cancellation exception escape, which leaves the task canceled, not faulted.
Task<int> ValueAfterDelay(double seconds, CancellationToken token)
{
    co_await Delay(seconds, token);
    co_return 5;
}

// For an awaited task with a result, suppression gives an optional: the value 5 on completion,
// nullopt on cancellation.
Task<std::optional<int>> SuppressedTask(double seconds, CancellationToken token)
{
    co_return co_await SuppressCancellation(ValueAfterDelay(seconds, token));
}

// An operation is polled through IsDone. This one stays unfinished, so only the token can end a
// wait on it.
struct NeverDone
{
    [[nodiscard]] bool IsDone() const { return false; }
};

/// An operation with a time-out, as a web request awaits it: "" when the time-out fires.
Task<std::string> RequestWithTimeout(double timeout)
{
    // Source and operation are locals of the coroutine, so they live in its frame and last through
    // the suspension.
    CancellationTokenSource timeoutSource(timeout);
    NeverDone request;
    const bool completed = co_await SuppressCancellation(WaitFor(request, timeoutSource.Token()));
    if (!completed)
        co_return "";
    co_return "body";
}

} // namespace

TEST_F(TaskFixture, ExternalCancelEndsTheWaitInTheNextPass)
{
    CancellationTokenSource source;
    Task<std::string> thrown = DelayOrCancel(100.0, source.Token());
    Task<bool> suppressed = SuppressedDelay(100.0, source.Token());
    Task<bool> uncanceled = SuppressedDelay(0.5, {});
    Task<std::optional<int>> suppressedTask = SuppressedTask(100.0, source.Token());
    Task<int> canceledTask = ValueAfterDelay(100.0, source.Token());
    Frame();
    // The flag changes here, yet all tasks stay suspended until the next Frame, so that Cancel
    // does not run their code inside the caller.
    source.Cancel();
    EXPECT_TRUE(source.Token().IsCancellationRequested());
    EXPECT_FALSE(thrown.IsCompleted()) << "resumption waits for a scheduler pass";
    Frame();
    EXPECT_EQ(thrown.GetResult(), "canceled: The operation was canceled.");
    EXPECT_FALSE(suppressed.GetResult());
    EXPECT_TRUE(uncanceled.GetResult());
    EXPECT_EQ(suppressedTask.GetResult(), std::nullopt);
    // Cancellation counts as its own outcome: the task is not faulted, but reading its result
    // still throws.
    EXPECT_TRUE(canceledTask.IsCanceled());
    EXPECT_FALSE(canceledTask.IsFaulted());
    EXPECT_THROW(canceledTask.GetResult(), OperationCanceledException);

    // A token that has fired already ends the await at once, without suspending.
    Task<std::string> late = DelayOrCancel(1.0, source.Token());
    ASSERT_TRUE(late.IsCompleted());
    EXPECT_EQ(late.GetResult(), "canceled: The operation was canceled.");
}

TEST_F(TaskFixture, TimeOutCountsScaledFrameTime)
{
    struct Case
    {
        float Scale;
        int ExpectedFrames; // frame in which the request gives up; -1: never within 400 frames
    };
    // The request gives up after 10 seconds of scaled time. Frames of 0.25 s need 40 at scale 1
    // and 20 at scale 2; at scale 0 no time passes.
    const Case cases[] = {{1.0f, 40}, {2.0f, 20}, {0.0f, -1}};
    for (const Case& c : cases) {
        // Clears waiters and time left by the case before, so each one counts from zero.
        internal::Scheduler_Reset();
        Time::Internal::Reset();
        Time::SetTimeScale(c.Scale);
        Task<std::string> request = RequestWithTimeout(10.0);
        int frames = 0;
        // The limit of 400 frames ends the loop when time stands still; that outcome is then
        // compared as -1.
        while (!request.IsCompleted() && frames < 400) {
            Frame(0.25f);
            ++frames;
        }
        SCOPED_TRACE(testing::Message() << "scale " << c.Scale);
        EXPECT_EQ(request.IsCompleted() ? frames : -1, c.ExpectedFrames);
        if (request.IsCompleted()) {
            EXPECT_EQ(request.GetResult(), "");
        }
    }
}

TEST_F(TaskFixture, TimeOutStartsCountingInTheNextFrame)
{
    Frame();
    CancellationTokenSource source;
    // Half a second takes two of the fixture's frames. The extra scheduler pass must not count as
    // one of them, or the source would fire after the first Frame.
    source.CancelAfter(0.5);
    internal::Scheduler_ResumeFrameWaiters(); // same frame: not counted
    Frame();
    EXPECT_FALSE(source.IsCancellationRequested());
    Frame();
    EXPECT_TRUE(source.IsCancellationRequested());

    CancellationTokenSource restarted(0.5);
    Frame();
    // A new CancelAfter replaces the running one. With the old deadline the source would already
    // have fired in the next frame.
    restarted.CancelAfter(0.5);
    Frame();
    EXPECT_FALSE(restarted.IsCancellationRequested());
    Frame();
    EXPECT_TRUE(restarted.IsCancellationRequested());

    CancellationTokenSource immediate;
    // A delay of zero fires inside the call, without waiting for a frame.
    immediate.CancelAfter(0.0);
    EXPECT_TRUE(immediate.IsCancellationRequested());
    CancellationTokenSource bad;
    EXPECT_THROW(bad.CancelAfter(-1.0), ArgumentOutOfRangeException);
    // NaN compares false with everything, so a plain test for a negative number would miss it.
    EXPECT_THROW(bad.CancelAfter(std::nan("")), ArgumentOutOfRangeException);
}

TEST_F(TaskFixture, ObjectRemovalCancelsItsTokens)
{
    // Resets the application when the test ends, also when an ASSERT leaves it early. As the first
    // local it is destroyed last, after the tasks and tokens.
    struct SceneReset
    {
        ~SceneReset() { Application::Internal::Reset(); }
    } sceneReset;
    GameObject* sceneObject = GameObject::Create("Bound");
    GameObject* otherObject = GameObject::Create("Other");
    CancellationToken token = CancellationToken::ForObject(sceneObject);
    // Asking twice for the same object gives equal tokens, so separate waiters share one
    // cancellation.
    EXPECT_EQ(token, CancellationToken::ForObject(sceneObject));
    Task<std::string> bound = DelayOrCancel(100.0, token);
    Task<bool> suppressed = SuppressedDelay(100.0, CancellationToken::ForObject(sceneObject));
    Task<std::string> other = DelayOrCancel(100.0, CancellationToken::ForObject(otherObject));
    Frame();
    // The token fires inside this call; the tasks bound to it end in the Frame that follows. The
    // task on the other object keeps waiting.
    DestroyImmediate(sceneObject);
    EXPECT_TRUE(token.IsCancellationRequested());
    Frame();
    EXPECT_EQ(bound.GetResult(), "canceled: The operation was canceled.");
    EXPECT_FALSE(suppressed.GetResult());
    EXPECT_FALSE(other.IsCompleted());

    // A removed object (its memory lives until the frame ends) gives a token that has fired already.
    Task<std::string> late = DelayOrCancel(100.0, CancellationToken::ForObject(sceneObject));
    ASSERT_TRUE(late.IsCompleted());
    EXPECT_EQ(late.GetResult(), "canceled: The operation was canceled.");
    EXPECT_FALSE(CancellationToken::ForObject(GameObject::Create("Fresh")).IsCancellationRequested());

    // A template is never removed; one freed is not confused with a later object in its place.
    std::unique_ptr<GameObject> templ = internal::SceneBuilder::NewObject("Template");
    CancellationToken templateToken = CancellationToken::ForObject(templ.get());
    // The allocator may give the freed address to the next object. Its removal must not fire the
    // template's token, which would happen if objects were told apart by address alone.
    templ.reset();
    DestroyImmediate(GameObject::Create("InItsPlace"));
    EXPECT_FALSE(templateToken.IsCancellationRequested());
    // Without an object there is nothing to wait for, so the token can never fire.
    EXPECT_FALSE(CancellationToken::ForObject(nullptr).CanBeCanceled());
}

TEST_F(TaskFixture, LinkedSourcesFollowTheirParents)
{
    CancellationTokenSource first;
    CancellationTokenSource second;
    // Linking works in one direction: either parent fires the linked source, but canceling a
    // linked source touches neither its parents nor, through them, its siblings.
    CancellationTokenSource linked = CancellationTokenSource::CreateLinkedTokenSource({first.Token(), second.Token()});
    CancellationTokenSource otherLinked = CancellationTokenSource::CreateLinkedTokenSource({first.Token()});
    otherLinked.Cancel();
    EXPECT_FALSE(first.IsCancellationRequested()) << "a linked source does not cancel its parents";
    second.Cancel();
    EXPECT_TRUE(linked.IsCancellationRequested());
    EXPECT_FALSE(first.IsCancellationRequested());

    // A parent that has fired before the linking counts as well, so the new source starts out
    // canceled.
    CancellationTokenSource fromFired = CancellationTokenSource::CreateLinkedTokenSource({second.Token()});
    EXPECT_TRUE(fromFired.IsCancellationRequested());
}

TEST_F(TaskFixture, RegistrationsRunLatestFirstAndCanBeDisposed)
{
    CancellationTokenSource source;
    std::vector<std::string> calls;
    CancellationRegistration a = source.Token().Register([&] { calls.push_back("a"); });
    CancellationRegistration b = source.Token().Register([&] { throw FormatException("bad callback"); });
    CancellationRegistration c = source.Token().Register([&] { calls.push_back("c"); });
    CancellationRegistration d = source.Token().Register([&] { calls.push_back("d"); });
    c.Dispose();
    CancellationRegistration e = source.Token().Register([&] { calls.push_back("e"); }); // in c's place
    // The handle is stale by now. Disposing it again must not remove e, even if e took over its
    // slot.
    c.Dispose();
    source.Cancel();
    // The second Cancel does nothing, so no callback runs twice and only one error is logged.
    source.Cancel();
    // Latest first, without the disposed c. The failure of b is logged and does not keep a from
    // running.
    const std::vector<std::string> expected = {"e", "d", "a"};
    EXPECT_EQ(calls, expected);
    ASSERT_EQ(Logged.size(), 1u);
    EXPECT_NE(Logged[0].Text.find("bad callback"), std::string::npos);

    bool ranAtOnce = false;
    // The source has fired already, so the callback runs inside Register.
    CancellationRegistration late = source.Token().Register([&] { ranAtOnce = true; });
    EXPECT_TRUE(ranAtOnce);
    EXPECT_FALSE(CancellationToken::None().CanBeCanceled());
    EXPECT_NO_THROW(CancellationToken::None().ThrowIfCancellationRequested());
    EXPECT_THROW(source.Token().ThrowIfCancellationRequested(), OperationCanceledException);
}

TEST_F(TaskFixture, CancelFromAnotherThreadResumesOnTheMainThread)
{
    // Makes the test's thread the main one; callbacks triggered elsewhere are handed over to it.
    MainThread::Bind();
    CancellationTokenSource source;
    bool callbackOnMain = false;
    CancellationRegistration registration =
        source.Token().Register([&] { callbackOnMain = MainThread::IsCurrent(); });
    Task<bool> waiting = SuppressedDelay(100.0, source.Token());
    // Posted work that fails ahead of the callbacks does not hold them up.
    MainThread::Post([] { throw FormatException("posted failure"); });
    // Joining at once means the cancellation has been handed over before the checks start.
    std::thread([&] { source.Cancel(); }).join();
    EXPECT_TRUE(source.IsCancellationRequested()) << "the flag is visible at once";
    Frame();
    EXPECT_FALSE(waiting.IsCompleted()) << "callbacks wait for the main thread's posted work";
    // Runs the failing post and then the cancellation callbacks. Only now can the waiting task be
    // resumed, and the next Frame does that.
    EXPECT_EQ(MainThread::RunPending(), 2);
    EXPECT_TRUE(callbackOnMain);
    Frame();
    ASSERT_TRUE(waiting.IsCompleted());
    EXPECT_FALSE(waiting.GetResult());
    ASSERT_EQ(Logged.size(), 1u);
    EXPECT_NE(Logged[0].Text.find("posted failure"), std::string::npos);
}
