/*
 * Checks the coroutine task runtime by driving the clock and the scheduler passes by hand, so that
 * a resumption can be tied to an exact frame. Calling one of the small coroutines runs it inline
 * up to its first real wait; the fixture's frame helpers then move it on, and it reports through a
 * pointer into the test body or through its result. The scheduler, the clock and the main-thread
 * queue are global state, which the fixture resets before each test. A pointer given to a
 * coroutine must stay valid until the task ends or a reset drops its waiter, because dropping a
 * running Task object does not stop it.
 */
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Tasks/SchedulerPrivate.h"
#include "Tests/Engine/Tasks/TaskFixture.h"

using namespace Corvel;
using namespace TaskTestsNs;

namespace {

// The count goes up after each wait, so it equals the number of times the scheduler has resumed
// this task.
Task<> CountFrames(int* count, int frames)
{
    for (int i = 0; i < frames; ++i) {
        co_await NextFrame();
        ++*count;
    }
}

Task<> DelayThen(double seconds, TimeKind kind, bool* done)
{
    co_await Delay(seconds, kind);
    *done = true;
}

// Logs the frame in which each wait ended, as in "end@1". The end-of-frame variant waits a second
// time from inside the end-of-frame pass, which shows whether a pass also picks up waits that were
// added while it runs.
Task<> Record(std::vector<std::string>* log, std::string name, bool endOfFrame)
{
    if (endOfFrame)
        co_await EndOfFrame();
    else
        co_await NextFrame();
    log->push_back(name + "@" + std::to_string(Time::GetFrameCount()));
    if (endOfFrame) {
        co_await EndOfFrame();
        log->push_back(name + "2@" + std::to_string(Time::GetFrameCount()));
    }
}

Task<int> ThrowAfterFrame(std::string message)
{
    co_await NextFrame();
    throw InvalidOperationException(message);
    co_return 0;
}

// Has no handler of its own, so an error from the inner task leaves through the co_await and
// becomes this task's error. This gives the tests an intermediate task for an exception to cross.
Task<int> Relay(std::string message)
{
    int value = co_await ThrowAfterFrame(message);
    co_return value + 1;
}

Task<std::string> CatchRelay(std::string message)
{
    try {
        co_await Relay(message);
    } catch (const InvalidOperationException& error) {
        co_return std::string("caught: ") + error.what();
    }
    co_return "not thrown";
}

Task<> ThrowNow()
{
    throw FormatException("before any suspension");
    // Unreachable, but its presence is what makes this function a coroutine. Without it the
    // exception would leave the call itself instead of being stored in the returned task.
    co_return;
}

Task<> SetAfterFrame(bool* done)
{
    co_await NextFrame();
    *done = true;
}

Task<> ThrowAfterFrameVoid()
{
    co_await NextFrame();
    throw FormatException("late failure");
}

// Each level waits one frame before it starts the next, so a chain of depth n needs n + 1 frames.
// The innermost level returns 0 and the others add 1 on the way out, giving n.
Task<int> Chain(int depth)
{
    co_await NextFrame();
    if (depth == 0)
        co_return 0;
    co_return 1 + co_await Chain(depth - 1);
}

// Goes through three kinds of finished task: one made from a value, a void one, and a coroutine
// that returns without waiting. The steps counter shows how far the body got, and the sum is 40 +
// 2 = 42.
Task<int> AwaitReady(int* steps)
{
    int sum = co_await Task<int>::FromResult(40);
    ++*steps;
    co_await Task<>::Completed();
    ++*steps;
    sum += co_await [](int v) -> Task<int> { co_return v; }(2);
    ++*steps;
    co_return sum;
}

Task<> WaitFlag(const bool* flag, bool until, bool* done)
{
    if (until)
        co_await WaitUntil([flag] { return *flag; });
    else
        co_await WaitWhile([flag] { return *flag; });
    *done = true;
}

Task<std::string> WaitThrowingPredicate()
{
    try {
        // The predicate throws when it is first evaluated, at the await itself. The error has to
        // surface here, inside the try block, and not in a later scheduler pass.
        co_await WaitUntil([] () -> bool { throw ArgumentException("bad predicate"); });
    } catch (const ArgumentException& error) {
        co_return error.what();
    }
    co_return "";
}

// The minimum an awaitable operation offers here: an IsDone query that the scheduler can poll each
// frame.
struct FakeOperation
{
    bool Done = false;
    [[nodiscard]] bool IsDone() const { return Done; }
};

Task<> AwaitOperation(const FakeOperation* op, bool* done)
{
    co_await *op;
    *done = true;
}

// Yields true when the operation finished and false when the token cut the wait short, so
// cancellation arrives as a value and not as an exception. The shared pointer is a by-value
// parameter and so lives in the coroutine frame, keeping the operation alive across the wait.
Task<bool> AwaitSharedOperation(std::shared_ptr<FakeOperation> op, CancellationToken token)
{
    co_return co_await SuppressCancellation(WaitFor(op, token));
}

} // namespace

TEST_F(TaskFixture, NextFrameRunsInlineThenOncePerLaterFrame)
{
    // Opens frame 1 without running its passes, so the task below starts in the middle of a frame.
    Time::Internal::BeginFrame(0.25f);
    int count = 0;
    Task<> task = CountFrames(&count, 3);
    EXPECT_FALSE(task.IsCompleted());
    // Started during frame 1: that frame's pass does not resume it.
    internal::Scheduler_ResumeFrameWaiters();
    EXPECT_EQ(count, 0);
    Frame();
    EXPECT_EQ(count, 1);
    // A second pass in the same frame resumes nothing; the task's new wait is for the next frame.
    internal::Scheduler_ResumeFrameWaiters();
    EXPECT_EQ(count, 1);
    Frames(2);
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_FALSE(task.IsFaulted());
}

TEST_F(TaskFixture, DelayFollowsItsClock)
{
    struct Case
    {
        TimeKind Kind;
        float Scale;
        int ExpectedFrames; // -1: never
    };
    // Each frame brings 0.25 real seconds and the delay is 1.0 second. At scale 2 a scaled wait
    // gains 0.5 per frame and ends after 2 frames; at scale 0.5 it gains 0.125 and needs 8; at
    // scale 0 it gains nothing. Real waits take 4 frames whatever the scale.
    const Case cases[] = {
        {TimeKind::Scaled, 1.0f, 4}, {TimeKind::Scaled, 2.0f, 2}, {TimeKind::Scaled, 0.0f, -1},
        {TimeKind::Real, 0.0f, 4},   {TimeKind::Real, 2.0f, 4},   {TimeKind::Scaled, 0.5f, 8},
    };
    for (const Case& c : cases) {
        // A case that never finishes leaves its task waiting with a pointer to that iteration's
        // done flag, which no longer exists. The reset drops such a waiter before another frame
        // could resume it.
        internal::Scheduler_Reset();
        Time::Internal::Reset();
        Time::SetTimeScale(c.Scale);
        bool done = false;
        Task<> task = DelayThen(1.0, c.Kind, &done);
        int frames = 0;
        // The cap ends the loop for the case whose clock stands still.
        while (!done && frames < 200) {
            Frame(0.25f);
            ++frames;
        }
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.Kind) << " scale " << c.Scale);
        EXPECT_EQ(done ? frames : -1, c.ExpectedFrames);
    }
}

TEST_F(TaskFixture, EndOfFrameResumesAfterTheFramePassOfTheSameFrame)
{
    std::vector<std::string> log;
    Time::Internal::BeginFrame(0.25f);
    Task<> next = Record(&log, "next", false);
    Task<> end = Record(&log, "end", true);
    // Both tasks began in frame 1. This pass leaves "next" alone because its wait is for a later
    // frame, and it does not touch "end", so "late@1" is the first entry in the log.
    internal::Scheduler_ResumeFrameWaiters();
    log.push_back("late@1");
    internal::Scheduler_ResumeEndOfFrameWaiters();
    Frame();
    Frame();
    // The end-of-frame wait started inside the end-of-frame pass waits for the next frame's pass.
    const std::vector<std::string> expected = {"late@1", "end@1", "next@2", "end2@2"};
    EXPECT_EQ(log, expected);
}

TEST_F(TaskFixture, WaitUntilAndWaitWhile)
{
    bool flag = false;
    bool untilDone = false;
    bool whileDone = false;
    Task<> until = WaitFlag(&flag, true, &untilDone);
    // The flag is already false, so the wait-while condition is over at the await and this task
    // finishes inside the call.
    Task<> whileTask = WaitFlag(&flag, false, &whileDone);
    EXPECT_FALSE(untilDone);
    EXPECT_TRUE(whileDone) << "a condition that holds at the await does not suspend";
    Frames(3);
    EXPECT_FALSE(untilDone);
    flag = true;
    Frame();
    EXPECT_TRUE(untilDone);

    Task<std::string> throwing = WaitThrowingPredicate();
    ASSERT_TRUE(throwing.IsCompleted());
    EXPECT_EQ(throwing.GetResult(), "bad predicate");
}

TEST_F(TaskFixture, ErrorAfterSuspensionReachesTheAwaiter)
{
    // Both tasks fail at the same depth in the same frame. In the first, the error crosses Relay
    // and is caught one level up; in the second, nothing catches it and it stays in the outer task
    // until GetResult rethrows it.
    Task<std::string> caught = CatchRelay("boom");
    Task<int> uncaught = Relay("bang");
    EXPECT_FALSE(caught.IsCompleted());
    Frame();
    ASSERT_TRUE(caught.IsCompleted());
    EXPECT_EQ(caught.GetResult(), "caught: boom");
    ASSERT_TRUE(uncaught.IsCompleted());
    EXPECT_TRUE(uncaught.IsFaulted());
    EXPECT_FALSE(uncaught.IsCanceled());
    EXPECT_THROW(uncaught.GetResult(), InvalidOperationException);
    // Dropping the task is the moment an unread error would be logged. GetResult has already
    // delivered this one, so the log has to stay empty.
    uncaught = Task<int>();
    EXPECT_TRUE(Logged.empty()) << "an observed error is not logged";
}

TEST_F(TaskFixture, ResultsAndStateQueries)
{
    int steps = 0;
    Task<int> ready = AwaitReady(&steps);
    ASSERT_TRUE(ready.IsCompleted()) << "ready tasks complete inline without suspending";
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(ready.GetResult(), 42);

    Task<int> fromResult = Task<int>::FromResult(7);
    EXPECT_TRUE(fromResult.IsValid());
    EXPECT_TRUE(fromResult.IsCompleted());
    EXPECT_EQ(fromResult.GetResult(), 7);
    EXPECT_TRUE(Task<>::Completed().IsCompleted());

    Task<int> running = ThrowAfterFrame("x");
    // No frame has run yet, so this exception comes from asking a running task for its result and
    // not from the coroutine's own throw, which has the same type.
    EXPECT_THROW(running.GetResult(), InvalidOperationException);
    Task<int> empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_THROW(empty.GetResult(), InvalidOperationException);
    Frame();
    EXPECT_NE(running.GetException(), nullptr);
}

TEST_F(TaskFixture, ForgetLogsErrorsButNotCancellation)
{
    // The task has already failed when Forget is called, so the log entry is there at once. The
    // next one fails a frame later and is logged only then.
    ThrowNow().Forget();
    ASSERT_EQ(Logged.size(), 1u);
    EXPECT_EQ(Logged[0].Type, LogType::Exception);
    EXPECT_NE(Logged[0].Text.find("before any suspension"), std::string::npos);

    ThrowAfterFrameVoid().Forget();
    EXPECT_EQ(Logged.size(), 1u);
    Frame();
    ASSERT_EQ(Logged.size(), 2u);
    EXPECT_NE(Logged[1].Text.find("late failure"), std::string::npos);

    CancellationTokenSource source;
    // The token is a parameter and not a capture. Parameters are copied into the coroutine frame,
    // while captures live in the closure object, a temporary that is gone after this statement
    // although the task is still waiting.
    [](CancellationToken token) -> Task<> { co_await Delay(5.0, token); }(source.Token()).Forget();
    source.Cancel();
    Frame();
    EXPECT_EQ(Logged.size(), 2u);
}

TEST_F(TaskFixture, DroppedRunningTaskCompletesAndLogsItsError)
{
    bool done = false;
    {
        // Both tasks are still waiting when the scope ends. The runtime has to keep them going
        // without an owner: one sets its flag a frame later, the other has nobody left to report
        // its error to and must log it.
        Task<> dropped = SetAfterFrame(&done);
        Task<> failing = ThrowAfterFrameVoid();
    }
    EXPECT_FALSE(done);
    Frame();
    EXPECT_TRUE(done);
    ASSERT_EQ(Logged.size(), 1u);
    EXPECT_NE(Logged[0].Text.find("late failure"), std::string::npos);
    // A completed task dropped with an error nobody read logs it as well.
    { Task<> failed = ThrowNow(); }
    EXPECT_EQ(Logged.size(), 2u);
}

TEST_F(TaskFixture, LongAwaitChainCompletesWithoutStackGrowth)
{
    // In the last frame 100001 tasks finish one after another. If each completion resumed its
    // awaiter in a nested call, that many levels could exhaust the stack, so the hand-over must
    // not nest.
    constexpr int depth = 100000;
    Task<int> chain = Chain(depth);
    Frames(depth + 1);
    ASSERT_TRUE(chain.IsCompleted());
    EXPECT_EQ(chain.GetResult(), depth);
}

TEST_F(TaskFixture, AwaitsOperations)
{
    FakeOperation op;
    bool done = false;
    Task<> task = AwaitOperation(&op, &done);
    Frames(2);
    EXPECT_FALSE(done);
    op.Done = true;
    Frame();
    EXPECT_TRUE(done);

    auto pending = std::make_shared<FakeOperation>();
    CancellationTokenSource source;
    // An empty token cannot be canceled, so this wait ends only when the operation is done. It
    // shares the operation with the next task to show that canceling one wait leaves the other in
    // place.
    Task<bool> completed = AwaitSharedOperation(pending, {});
    Task<bool> canceled = AwaitSharedOperation(pending, source.Token());
    Task<bool> null = AwaitSharedOperation(nullptr, {});
    ASSERT_TRUE(null.IsCompleted()) << "a null operation counts as done";
    EXPECT_TRUE(null.GetResult());
    source.Cancel();
    Frame();
    ASSERT_TRUE(canceled.IsCompleted());
    EXPECT_FALSE(canceled.GetResult());
    EXPECT_FALSE(completed.IsCompleted());
    pending->Done = true;
    Frame();
    ASSERT_TRUE(completed.IsCompleted());
    EXPECT_TRUE(completed.GetResult());
}

TEST_F(TaskFixture, ResetDropsWaitersWithoutResumingThem)
{
    bool done = false;
    SetAfterFrame(&done).Forget();
    Task<> held = SetAfterFrame(&done);
    // Asks for cancellation after 1.0 second. The ten frames below add up to 2.5 seconds, so the
    // request would have come by then had the reset not removed the timer.
    CancellationTokenSource source(1.0);
    CancellationTokenSource external;
    Task<> heldOnToken = [](CancellationToken token, bool* done) -> Task<> {
        co_await SuppressCancellation(Delay(100.0, token));
        *done = true;
    }(external.Token(), &done);
    internal::Scheduler_Reset();
    external.Cancel(); // the cut-off wait's registration went with the reset
    Frames(10);
    EXPECT_FALSE(done);
    EXPECT_FALSE(heldOnToken.IsCompleted());
    EXPECT_FALSE(source.IsCancellationRequested());
    EXPECT_TRUE(internal::DetachedTasks().Empty());
    held = Task<>(); // cut off by the reset: freed now instead of detached for ever
    EXPECT_TRUE(internal::DetachedTasks().Empty());
}

namespace {

// Suspends until the main thread runs its pending work, then notes the thread it continued on.
Task<> HopToMain(std::thread::id* resumedOn)
{
    co_await SwitchToMainThread();
    *resumedOn = std::this_thread::get_id();
}

Task<std::string> WaitOffMainThread()
{
    try {
        co_await NextFrame();
    } catch (const InvalidOperationException& error) {
        co_return error.what();
    }
    co_return "";
}

} // namespace

TEST_F(TaskFixture, NothingResumesOffTheMainThread)
{
    // Makes the test's own thread the main thread, so the worker below counts as a foreign one.
    MainThread::Bind();
    std::thread::id resumedOn;
    Task<> hop;
    Task<std::string> offMain;
    std::thread worker([&] {
        hop = HopToMain(&resumedOn);
        offMain = WaitOffMainThread();
    });
    // The join comes before any check, so the task objects assigned on the worker can be read here
    // without a data race.
    worker.join();
    EXPECT_FALSE(hop.IsCompleted());
    ASSERT_TRUE(offMain.IsCompleted());
    EXPECT_EQ(offMain.GetResult(), "Tasks and routines wait on the main thread only.");
    MainThread::RunPending();
    EXPECT_TRUE(hop.IsCompleted());
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

namespace {

// Takes the gate by reference and awaits it as an lvalue, so await_suspend must store the handle
// in the caller's own object. With a copy, the caller's Waiting would stay empty.
Corvel::Task<int> AwaitGate(Gate& gate)
{
    const int value = co_await gate;
    co_return value + 1;
}

} // namespace

TEST_F(TaskFixture, LvalueAwaiterIsTheOneThatSuspends)
{
    Gate gate;
    auto task = AwaitGate(gate);
    ASSERT_TRUE(gate.Waiting) << "a copy of the awaiter was suspended";
    // Set after the suspension: await_resume reads the value only on resumption, so the task sees
    // 41 and returns 42.
    gate.Value = 41;
    gate.Waiting.resume();
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.GetResult(), 42);
}

namespace {

/// Counts freed frames: a task given one by value frees its copy when its frame is destroyed.
struct FrameCounter
{
    int* Freed;
    explicit FrameCounter(int* freed) noexcept : Freed(freed) {}
    // Takes the pointer away from the source, so the objects a parameter passes through on its way
    // into the frame count as one. Declaring this constructor also rules out copying.
    FrameCounter(FrameCounter&& other) noexcept : Freed(std::exchange(other.Freed, nullptr)) {}
    ~FrameCounter()
    {
        if (Freed)
            ++*Freed;
    }
};

// The unnamed counter is still a parameter stored in the frame, so its destructor marks the moment
// the frame is freed.
Task<int> ValueAfterFrame(int value, bool fail, FrameCounter)
{
    co_await NextFrame();
    if (fail)
        throw FormatException("producer failure");
    co_return value;
}

/// Awaits a task that someone else holds; "error: ..." when it failed.
Task<std::string> AwaitHeld(Task<int>* task, FrameCounter)
{
    try {
        const int value = co_await *task;
        co_return std::to_string(value + 1);
    } catch (const FormatException& error) {
        co_return std::string("error: ") + error.what();
    }
}

// Holds the awaited task in its own frame, so the two live together.
Task<int> AwaitOwned(Task<int> task)
{
    const int value = co_await task;
    co_return value + 1;
}

Task<int> OpenGateAfterFrame(Gate* gate, int value)
{
    co_await NextFrame();
    gate->Value = value;
    // Runs the gate's task to its end inside this call. Its awaiter is thus due for resumption
    // before this task has ended and made its own hand-over.
    gate->Waiting.resume();
    co_return value * 10;
}

Routine AwaitGateInRoutine(Gate* gate, bool* resumed)
{
    co_await AwaitGate(*gate);
    *resumed = true;
}

Task<> OpenGateThenStop(Gate* gate, const RoutineHandle* routine)
{
    co_await NextFrame();
    gate->Waiting.resume(); // the routine's task ends and hands over to the routine...
    Routine::Stop(*routine); // ...which is destroyed before that hand-over runs
}

} // namespace

TEST_F(TaskFixture, AwaitedTaskMayBeDroppedOrMovedWhileAwaited)
{
    enum class Loss
    {
        Dropped,
        Moved,
        OwnerDestroyed,
    };
    struct Case
    {
        Loss How;
        bool Fails;
        const char* Expected;
    };
    const Case cases[] = {
        {Loss::Dropped, false, "42"},
        {Loss::Moved, false, "42"},
        {Loss::OwnerDestroyed, false, "42"},
        {Loss::Dropped, true, "error: producer failure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << static_cast<int>(c.How) << " fails " << c.Fails);
        int freed = 0;
        // A component's task member: the component goes away while another task awaits the member.
        auto owner = std::make_unique<Task<int>>(ValueAfterFrame(41, c.Fails, FrameCounter(&freed)));
        // A null counter counts nothing, so freed refers to the producer's frame alone.
        Task<std::string> consumer = AwaitHeld(owner.get(), FrameCounter(nullptr));
        Task<int> moved;
        switch (c.How) {
        case Loss::Dropped: *owner = Task<int>(); break;
        case Loss::Moved: moved = std::move(*owner); break;
        case Loss::OwnerDestroyed: owner.reset(); break;
        }
        Frame();
        ASSERT_TRUE(consumer.IsCompleted());
        EXPECT_EQ(consumer.GetResult(), c.Expected);
        // A moved task still has an owner after it completes, so its frame stays until that owner
        // is cleared below. In the other cases only the await held it.
        EXPECT_EQ(freed, c.How == Loss::Moved ? 0 : 1) << "freed once the awaiter has taken the result";
        moved = Task<int>();
        EXPECT_EQ(freed, 1);
    }
    EXPECT_TRUE(Logged.empty()) << "the awaiter observed the error";
    EXPECT_TRUE(internal::DetachedTasks().Empty());
}

TEST_F(TaskFixture, ResetFreesAnAwaitedDetachedTaskWithItsCutOffConsumer)
{
    int freed = 0;
    auto producer = std::make_unique<Task<int>>(ValueAfterFrame(1, false, FrameCounter(&freed)));
    Task<std::string> consumer = AwaitHeld(producer.get(), FrameCounter(&freed));
    // The producer has lost its owner but not its awaiter, so from here the consumer's pending
    // await is what keeps it.
    producer.reset();
    internal::Scheduler_Reset();
    Frames(2);
    EXPECT_FALSE(consumer.IsCompleted());
    EXPECT_EQ(freed, 0) << "the consumer's await still holds the producer";
    consumer = Task<std::string>();
    // One count for the consumer's frame and one for the producer's, which is released along with
    // the await.
    EXPECT_EQ(freed, 2);
    EXPECT_TRUE(internal::DetachedTasks().Empty());
}

TEST_F(TaskFixture, NoHandOverIsLostWhenATaskResumesAnotherByHand)
{
    Gate gate;
    // The opener, resumed by the scheduler, ends the gate's task by hand, then ends itself: both
    // hand over to the task awaiting them in the same pass.
    Task<int> viaGate = AwaitOwned(AwaitGate(gate));
    Task<int> viaOpener = AwaitOwned(OpenGateAfterFrame(&gate, 4));
    // The opener passes 4 through the gate: the gate's task returns 5 and its awaiter 6. The
    // opener itself returns 40 and its awaiter 41.
    Frame();
    ASSERT_TRUE(viaGate.IsCompleted()) << "the first hand-over was dropped";
    EXPECT_EQ(viaGate.GetResult(), 6);
    ASSERT_TRUE(viaOpener.IsCompleted());
    EXPECT_EQ(viaOpener.GetResult(), 41);

    // A frame destroyed between its hand-over and its turn is not resumed.
    bool resumed = false;
    // The gate is used again; the routine's inner task overwrites Waiting with its own handle,
    // which the opener then resumes.
    RoutineHandle routine = Routine::Start(nullptr, AwaitGateInRoutine(&gate, &resumed));
    Task<> opener = OpenGateThenStop(&gate, &routine);
    Frame();
    EXPECT_TRUE(opener.IsCompleted());
    EXPECT_FALSE(resumed);
    EXPECT_EQ(Routine::Count(), 0u);
}
