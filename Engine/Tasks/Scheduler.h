#pragma once
/// The points at which the frame loop drives awaiting tasks and routines, and the notifications the
/// scene sends them. The frame loop is the only caller (tests call them to drive tasks by hand).

namespace Corvel::internal {

/// After the frame's `OnFrame` hooks: resumes tasks and routines waiting for the next frame, for a
/// scaled or real delay that has run out, or for a wait-until condition that now holds; fires time-out
/// cancellation tokens whose scaled time has run out.
void Scheduler_ResumeFrameWaiters();
/// After the GUI pass: resumes tasks and routines waiting for the end of the frame.
void Scheduler_ResumeEndOfFrameWaiters();
/// A scene object is being removed: cancels every token bound to its removal.
void Scheduler_NotifyObjectRemoved(const void* sceneObject);
/// A component is being removed: stops every routine it started.
void Scheduler_StopRoutinesOf(const void* component);
/// Drops every waiting task and routine without resuming it (tests, application end).
void Scheduler_Reset();

} // namespace Corvel::internal
