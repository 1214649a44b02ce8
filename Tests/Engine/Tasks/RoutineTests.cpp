/*
 * Checks the life of a routine: it starts at once, is resumed by frames, tasks or operations, and
 * ends by finishing, throwing or being stopped. The small coroutines report through pointers to
 * counters, logs and flags in the test, which must outlive them. DestroyFlag shows when a
 * coroutine frame is destroyed, so the tests can tell a routine that is merely waiting from one
 * that is gone. Stopping a suspended routine destroys its frame inside the call; one that stops
 * itself runs on to its next await and is destroyed there.
 */
#include <string>
#include <thread>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Tests/Engine/Tasks/TaskFixture.h"

using namespace Corvel;
using namespace TaskTestsNs;

namespace {

/// Sets a flag when the routine's frame is destroyed.
struct DestroyFlag
{
    bool* Flag;
    ~DestroyFlag() { *Flag = true; }
};

// Counts once at the start and once per resumption, so after n frames the counter stands at n + 1.
Routine Ticker(int* ticks, bool* destroyed)
{
    DestroyFlag flag{destroyed};
    ++*ticks;
    for (;;) {
        co_yield nullptr;
        ++*ticks;
    }
}

// Takes a pointer because the handle is assigned only when Start returns. The first yield must
// come before *self is read, since Start runs the body up to that point.
Routine StopsItself(const RoutineHandle* self, std::vector<std::string>* log, bool* destroyed)
{
    DestroyFlag flag{destroyed};
    co_yield nullptr;
    log->push_back("stopping");
    Routine::Stop(*self);
    log->push_back("after stop");
    // The stop request takes effect here: the frame is destroyed instead of suspended, so the line
    // below never runs.
    co_await NextFrame();
    log->push_back("resumed");
}

// The pointer lets the test fill in the other handle after this routine has started.
Routine StopsOther(const RoutineHandle* other, std::vector<std::string>* log)
{
    co_yield nullptr;
    log->push_back("stop other");
    Routine::Stop(*other);
}

// The name is taken by value, so the frame keeps its own copy between resumptions. Nothing is
// logged before the first frame.
Routine LogsEachFrame(std::vector<std::string>* log, std::string name)
{
    for (;;) {
        co_yield nullptr;
        log->push_back(name);
    }
}

Routine Inner(std::vector<std::string>* log, bool* destroyed)
{
    DestroyFlag flag{destroyed};
    log->push_back("inner start");
    co_await Delay(0.5);
    log->push_back("inner end");
}

Routine Outer(std::vector<std::string>* log, bool* innerDestroyed)
{
    log->push_back("outer start");
    // The nested routine runs as part of this one: it starts at once, and its end continues the
    // outer body.
    co_await Inner(log, innerDestroyed);
    log->push_back("outer after inner");
    co_await EndOfFrame();
    log->push_back("outer end");
}

Routine ThrowingInner()
{
    co_yield nullptr;
    throw FormatException("routine failure");
}

Routine ThrowingOuter(bool* reachedEnd)
{
    co_await ThrowingInner();
    *reachedEnd = true;
}

// A task, not a routine: it belongs to no owner and keeps running when the routine that awaits it
// is stopped. The flag must therefore outlive the task as well.
Task<> FlagAfterFrames(int frames, bool* done)
{
    for (int i = 0; i < frames; ++i)
        co_await NextFrame();
    *done = true;
}

Routine AwaitsTask(bool* taskDone, bool* resumed)
{
    co_await FlagAfterFrames(2, taskDone);
    *resumed = true;
}

struct FakeOperation
{
    // Set by the test; the waiting routine notices it in the next frame that polls the operation.
    bool Done = false;
    [[nodiscard]] bool IsDone() const { return Done; }
};

Routine Waits(const FakeOperation* op, CancellationToken token, std::vector<std::string>* log)
{
    co_await *op;
    log->push_back("operation@" + std::to_string(Time::GetFrameCount()));
    // A yield accepts a delay just as an await does.
    co_yield Delay(0.5);
    log->push_back("delay@" + std::to_string(Time::GetFrameCount()));
    const bool completed = co_await SuppressCancellation(Delay(100.0, token));
    if (!completed)
        log->push_back("suppressed@" + std::to_string(Time::GetFrameCount()));
    // The token has fired by now, so this throws without suspending. The routine does not catch it
    // and ends in the same frame.
    co_await Delay(100.0, token);
    log->push_back("not reached");
}

} // namespace

TEST_F(TaskFixture, RoutineAwaitsOperationsDelaysAndCancellation)
{
    FakeOperation op;
    CancellationTokenSource source;
    std::vector<std::string> log;
    Routine::Start(nullptr, Waits(&op, source.Token(), &log));
    Frame();
    op.Done = true;
    Frames(3);
    source.Cancel();
    Frames(2);
    // The operation is done after frame 1 and noticed in frame 2. The half second then takes
    // frames 3 and 4, and the cancellation after frame 4 shows in frame 5.
    const std::vector<std::string> expected = {"operation@2", "delay@4", "suppressed@5"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(Routine::Count(), 0u) << "the thrown cancellation ended the routine";
    EXPECT_TRUE(Logged.empty()) << "a cancellation is not logged";
}

TEST_F(TaskFixture, RoutineRunsAtOnceAndStopsFromOutside)
{
    int ticks = 0;
    bool destroyed = false;
    RoutineHandle handle = Routine::Start(nullptr, Ticker(&ticks, &destroyed));
    EXPECT_EQ(ticks, 1) << "runs to its first suspension inside Start";
    EXPECT_TRUE(Routine::IsRunning(handle));
    Frames(3);
    EXPECT_EQ(ticks, 4);
    Routine::Stop(handle);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(Routine::IsRunning(handle));
    Frames(2);
    EXPECT_EQ(ticks, 4);
    Routine::Stop(handle); // a stale handle is ignored
    EXPECT_EQ(Routine::Count(), 0u);
    // Starting an empty routine is allowed and gives a handle that tests as false.
    EXPECT_FALSE(Routine::Start(nullptr, Routine()));
}

TEST_F(TaskFixture, RoutineStoppedFromInsideNeverResumes)
{
    std::vector<std::string> log;
    bool destroyed = false;
    RoutineHandle self;
    // The routine suspends inside Start, so self is set before its body reads the handle in the
    // next frame.
    self = Routine::Start(nullptr, StopsItself(&self, &log, &destroyed));
    Frame();
    EXPECT_TRUE(destroyed) << "destroyed at its next await";
    Frames(2);
    const std::vector<std::string> expected = {"stopping", "after stop"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(Routine::Count(), 0u);
}

TEST_F(TaskFixture, RoutineStoppedByAnotherInTheSamePassIsNotResumed)
{
    std::vector<std::string> log;
    RoutineHandle victim;
    // Started first and so resumed first. The victim is due in the same pass but must be skipped,
    // and therefore never logs.
    Routine::Start(nullptr, StopsOther(&victim, &log));
    victim = Routine::Start(nullptr, LogsEachFrame(&log, "victim"));
    Frames(3);
    const std::vector<std::string> expected = {"stop other"};
    EXPECT_EQ(log, expected);
}

TEST_F(TaskFixture, OwnerRemovalStopsItsRoutinesOnly)
{
    // Any address can be an owner; these integers only provide two different ones.
    int component = 0;
    int otherComponent = 0;
    int ticksA = 0, ticksB = 0, ticksOther = 0;
    bool destroyedA = false, destroyedB = false, destroyedOther = false;
    Routine::Start(&component, Ticker(&ticksA, &destroyedA));
    Routine::Start(&component, Ticker(&ticksB, &destroyedB));
    Routine::Start(&otherComponent, Ticker(&ticksOther, &destroyedOther));
    Frame();
    internal::Scheduler_StopRoutinesOf(&component);
    EXPECT_TRUE(destroyedA);
    EXPECT_TRUE(destroyedB);
    EXPECT_FALSE(destroyedOther);
    Frame();
    // One tick at the start and one in the first frame; nothing after the stop. The other owner's
    // routine also gets the second frame and reaches 3.
    EXPECT_EQ(ticksA, 2);
    EXPECT_EQ(ticksB, 2);
    EXPECT_EQ(ticksOther, 3);
    Routine::StopAll(&otherComponent);
    EXPECT_TRUE(destroyedOther);
}

TEST_F(TaskFixture, NestedRoutineRunsAsAStepAndStopsWithItsParent)
{
    std::vector<std::string> log;
    bool innerDestroyed = false;
    Routine::Start(nullptr, Outer(&log, &innerDestroyed));
    // Two frames are enough for everything: the delay ends in the second, and the end-of-frame
    // wait finishes in that same frame.
    Frames(2);
    const std::vector<std::string> expected = {"outer start", "inner start", "inner end", "outer after inner",
                                               "outer end"};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(innerDestroyed);
    EXPECT_EQ(Routine::Count(), 0u);

    log.clear();
    innerDestroyed = false;
    RoutineHandle handle = Routine::Start(nullptr, Outer(&log, &innerDestroyed));
    // Stopped while the inner routine waits. Stopping the parent destroys the inner frame too,
    // which leaves only the two start entries in the log.
    Routine::Stop(handle);
    EXPECT_TRUE(innerDestroyed);
    Frames(3);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(TaskFixture, RoutineErrorIsLoggedAndEndsIt)
{
    bool reachedEnd = false;
    Routine::Start(nullptr, ThrowingOuter(&reachedEnd));
    // The inner routine throws when resumed. The error passes through the outer one, skips its
    // last line and is logged once, not once per level.
    Frame();
    EXPECT_FALSE(reachedEnd);
    ASSERT_EQ(Logged.size(), 1u);
    EXPECT_EQ(Logged[0].Type, LogType::Exception);
    EXPECT_NE(Logged[0].Text.find("routine failure"), std::string::npos);
    EXPECT_EQ(Routine::Count(), 0u);
}

TEST_F(TaskFixture, StoppedRoutineLeavesTheAwaitedTaskRunning)
{
    bool taskDone = false;
    bool resumed = false;
    RoutineHandle handle = Routine::Start(nullptr, AwaitsTask(&taskDone, &resumed));
    Frame();
    // The task has one frame behind it and needs one more. It completes without its routine, so
    // taskDone becomes true while resumed stays false.
    Routine::Stop(handle);
    Frames(2);
    EXPECT_TRUE(taskDone);
    EXPECT_FALSE(resumed);

    Routine::Start(nullptr, AwaitsTask(&taskDone, &resumed));
    // The task finishes in the second frame and resumes the routine in that same frame. Only
    // resumed says something here, since taskDone is still true from before.
    Frames(2);
    EXPECT_TRUE(resumed);
}

namespace {

/// Resumed off the main thread by its gate, it catches the failed wait there and stops itself.
Routine CatchesAFailedWaitThenStops(Gate* gate, const RoutineHandle* self, std::vector<std::string>* log,
                                    bool* destroyed)
{
    DestroyFlag flag{destroyed};
    co_await *gate;
    try {
        co_await NextFrame();
    } catch (const InvalidOperationException& error) {
        log->push_back(error.what());
    }
    // These steps stand after the handler because C++ forbids an await inside a catch block.
    Routine::Stop(*self);
    log->push_back("after stop");
    co_await NextFrame();
    log->push_back("resumed");
}

} // namespace

TEST_F(TaskFixture, RoutineStillRunsAfterAWaitThatFailedToSuspend)
{
    MainThread::Bind();
    Gate gate;
    std::vector<std::string> log;
    bool destroyed = false;
    RoutineHandle self;
    self = Routine::Start(nullptr, CatchesAFailedWaitThenStops(&gate, &self, &log, &destroyed));
    // Resumes the coroutine directly on another thread, where its wait for a frame fails. Joining
    // first makes the log and the flag safe to read here.
    std::thread([&] { gate.Waiting.resume(); }).join();
    // The error is thrown into the routine, which goes on and logs the second entry. A failed wait
    // must not leave it marked as suspended, or Stop would destroy the frame while its code still
    // runs.
    const std::vector<std::string> expected = {"Tasks and routines wait on the main thread only.", "after stop"};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(destroyed) << "destroyed at its next await, not inside Stop";
    EXPECT_EQ(Routine::Count(), 0u);
}
