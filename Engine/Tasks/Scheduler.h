#pragma once
/// The points at which the frame loop drives awaiting tasks and routines, and the notifications the
/// scene sends them. The frame loop is the only caller (tests call them to drive tasks by hand). All of
/// them run on the main thread and must not be called from inside a task or routine body, except the
/// two notifications.

namespace Corvel {
class GameObject;
}

namespace Corvel::internal {

/// After the frame's `OnFrame` hooks: fires time-out cancellation tokens whose scaled time has run out
/// (adding this frame's scaled delta time), resumes waits whose token fired, then, in the order they
/// started, tasks and routines waiting for the next frame, for a scaled or real delay that has run out,
/// for a wait-until condition that now holds or for an operation that is done. Waits started during this
/// pass (or earlier in this frame) are checked from the next frame on.
void Scheduler_ResumeFrameWaiters();
/// After the GUI pass: resumes waits whose token fired, then tasks and routines waiting for the end of
/// the frame. End-of-frame waits started during this pass wait for the next frame's.
void Scheduler_ResumeEndOfFrameWaiters();
/// A scene object is being removed (its handle still valid): fires every token bound to its removal.
/// The waits they end resume in the next scheduler pass.
void Scheduler_NotifyObjectRemoved(const GameObject* sceneObject);
/// A component is being removed: stops every routine it started.
void Scheduler_StopRoutinesOf(const void* component);
/// Drops every waiting task and routine without resuming it (tests, application end): routines and
/// detached tasks are destroyed, time-outs and object-bound tokens forgotten unfired. A task still held
/// by a `Task` object (or by the await of such a task) is cut off from its wait and from the token it
/// registered with, never resumes, and is freed when the last holder drops it.
void Scheduler_Reset();

} // namespace Corvel::internal
