#include "Engine/Tasks/Scheduler.h"

// Placeholder bodies until the task runtime lands.
namespace Corvel::internal {
void Scheduler_ResumeFrameWaiters() {}
void Scheduler_ResumeEndOfFrameWaiters() {}
void Scheduler_NotifyObjectRemoved(const void*) {}
void Scheduler_StopRoutinesOf(const void*) {}
void Scheduler_Reset() {}
} // namespace Corvel::internal
