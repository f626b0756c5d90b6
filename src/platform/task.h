// Worker tasks, start semaphores, the main-task test, sleeping and the millisecond tick clock.
// Tasks are POSIX threads with a 1 MiB stack; a task's start semaphore (maximum count 1, initial
// count 0) lives in a slot the creator owns. The main task is recorded during static
// initialisation, on the thread that runs main. Every function here may be called from any thread.
#pragma once

#include <cstdint>

// A counting semaphore with a maximum count; opaque outside task.cpp.
struct TaskSemaphore;
using SemaphoreId = TaskSemaphore*;

// Wait code returned when a wait gives up (the same value as a mutex wait time-out).
constexpr int32_t kWaitTimeout = 0x102;
// A time-out of this many milliseconds waits for ever.
constexpr int32_t kWaitForever = 0x7fffffff;

// The record a task's creator allocates, fills with CreateTask and frees after DeleteTaskSemaphore.
struct TaskHandle {
    uint64_t taskId = 0;                        // 0 when no task was created (never reused)
    SemaphoreId* startSemaphoreSlot = nullptr;  // creator-owned slot, or null for a task without one
};

using TaskEntry = void (*)(void* parameter);

// Creates a semaphore with the given maximum and initial counts; null when it cannot be made.
SemaphoreId CreateTaskSemaphore(int32_t maxCount, int32_t initialCount);
// Deletes a semaphore made by CreateTaskSemaphore; null is ignored. No thread may be waiting on it.
void DestroyTaskSemaphore(SemaphoreId semaphore);
// Adds one to the semaphore's count unless it is at its maximum; wakes one waiter.
void SignalSemaphore(SemaphoreId semaphore);
// Waits until the semaphore can be taken: 0 when signalled, kWaitTimeout when timeoutMs passed
// first (kWaitForever waits for ever; 0 or less tries once). A null semaphore is a time-out.
int32_t WaitOnSemaphore(SemaphoreId semaphore, int32_t timeoutMs);

// True when the calling thread is the main task (the thread that ran static initialisation).
bool IsMainTask();
// Records the calling thread as the main task. Runs once during static initialisation; a test may
// call it again from the thread that is to count as the main task.
void RecordMainTask();

// Blocks the calling thread until ms milliseconds after the call (absolute deadline on the up-time
// clock); returns at once for ms <= 0.
void SleepMs(int64_t ms);
// Milliseconds: the low 32 bits of the monotonic microsecond clock divided by 1000 (wraps every
// 2^32 microseconds, about 71.6 minutes).
uint32_t GetTickCountLow32();
// Milliseconds from startTick to nowTick, two readings of GetTickCountLow32 less than one wrap apart.
// Across a wrap the answer errs by under 1 ms on the long side, so a wait timed with it never lasts
// longer than asked.
uint32_t TickDifferenceMs(uint32_t startTick, uint32_t nowTick);

// Fills the handle and starts a task running entry(parameter) on a 1 MiB stack. When slot is not
// null and empty, a semaphore (max 1, initial 0) is created into it; a semaphore already there is
// reused. Unless startSuspended, the task is resumed at once. entry runs only once CreateTask is done
// with the handle, so the task may free its own handle; entry must not throw. The thread is detached:
// a task ends by returning. On failure the handle's task id is 0 (a semaphore made stays in the slot).
TaskHandle* CreateTask(TaskHandle* handle, TaskEntry entry, void* parameter, SemaphoreId* slot,
                       bool startSuspended, int32_t weight);
// Records the task's scheduling weight when the handle has a task. Linux gives every thread of the
// process an equal share and every creator passes the normal weight 100, so it is not applied.
void SetTaskWeight(TaskHandle* handle, int32_t weight);
// Signals the start semaphore when the handle has a task, a slot and a semaphore in it.
void ResumeTask(TaskHandle* handle);
// When the slot holds a semaphore: deletes it, empties the slot and clears the handle's slot pointer.
void DeleteTaskSemaphore(TaskHandle* handle);
// Gives up the handle's task: the thread is detached and marked terminated (IsTaskTerminated), never
// killed; the task's own code must return. The handle's task id becomes 0.
void TerminateTask(TaskHandle* handle);
// True when the calling thread is a task that TerminateTask gave up; long-running tasks check it.
bool IsTaskTerminated();
