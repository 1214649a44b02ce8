#pragma once
/// The task runtime in one include: tasks, awaitables, cancellation and routines.

#include "Engine/Tasks/Awaitables.h"
#include "Engine/Tasks/Cancellation.h"
#include "Engine/Tasks/Routine.h"
#include "Engine/Tasks/Scheduler.h"
#include "Engine/Tasks/Task.h"
