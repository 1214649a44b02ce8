#pragma once
/// Shared between the task runtime's sources; not included by users.

#include <memory>

#include "Engine/Tasks/Waiter.h"

namespace Corvel::internal {

/// Advances the scaled time-outs of cancellation sources and fires those that ran out (frame pass).
void TickCancelTimers();
/// Fires the tokens bound to the removal of `sceneObject` (still holding its handle).
void CancelObjectTokens(const GameObject* sceneObject);
/// Forgets every time-out and every object-bound token without firing them.
void ResetCancellation();
/// Fires `state` now (main thread).
void CancelNow(const std::shared_ptr<CancelState>& state);

/// A waiter's token fired: the waiter moves to the cancelled list, resumed by the next pass.
void OnWaiterCanceled(WaiterNode& node) noexcept;

/// The frames of running detached tasks.
List& DetachedTasks();

/// Stops and destroys every routine (scheduler reset).
void StopAllRoutines();
/// Destroys every detached task frame (scheduler reset).
void DestroyDetachedTasks();

} // namespace Corvel::internal
