// FepLink's tasks and clock: task identifiers (thread ids), the main task recorded when the plug-in is
// loaded, threads with a 1 MB stack started at once or held on a start semaphore, and the millisecond clock
// (steady clock). Nothing in the plug-in starts these tasks; the export threads are its own (the export
// task). Callable on any thread.
#pragma once

#include <cstdint>

struct PluginTask;  // a started task; owned by the caller until TerminateTask

using TaskEntry = void (*)(void* parameter);

int64_t GetMilliseconds();  // steady clock, whole milliseconds
bool IsMainTask();          // whether the calling thread is the one that loaded the plug-in

// Starts entry(parameter) on a thread of its own with a 1 MB stack. weight: kept for SetTaskWeight. When
// waitForSignal is set the task waits until SignalTaskStart. Returns nullptr when no thread can be made.
PluginTask* StartTask(TaskEntry entry, void* parameter, int weight, bool waitForSignal);
void SetTaskWeight(PluginTask* task, int weight);
void SignalTaskStart(PluginTask* task);
// Waits up to timeoutMs (negative: without limit) on the task's start semaphore; true when it was signalled.
bool WaitOnSemaphore(PluginTask* task, int timeoutMs);
// Drops the start semaphore: a task still held is released.
void DeleteTaskSemaphore(PluginTask* task);
// Waits until the task's entry has returned and frees it (a running thread cannot be stopped safely).
void TerminateTask(PluginTask* task);
