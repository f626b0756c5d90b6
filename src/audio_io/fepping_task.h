// The fepping task: DLOpenWaveFile starts a fep of a wave file into the current track, and the task
// body (DLFeppingTaskMain) that every fep and capture runs on its own worker task: the power
// assertion, the input stage (engine/fepping/input_feed.h, capture_feed.h), and the steps after it
// (finishing the new notes, bar lines, recognition or clearing of layers, stems, groups, sorting).
// DLOpenWaveFile runs on the main thread while no fep or capture runs; the task on its own worker.
#pragma once

// Starts a fep of the wave file at path (null: the last path used) into the current track from
// startTime (seconds; the time a vocal-synthesiser part begins, else 0). storeUndo is true for the open
// and import commands. Refuses, with its message by key, a file that cannot be opened, has no bit
// depth or cannot be copied to 16 bits ("ER_DLwaveunsupported"), has 17 or more channels
// ("ER_DLchannelerror") or a format tag other than 1 or 0xFFFE ("ER_DLformaterror"). Returns true
// when the fepping task was started, false when nothing was started (also without a current track).
// Every request, refused ones included, is first handed to the open-wave-file hook. Main thread.
bool DLOpenWaveFile(const char16_t* path, bool storeUndo, float startTime);

// Called by DLOpenWaveFile with its arguments before it checks anything; path is only valid during
// the call. A watcher of the requests: the program has none, its composition root installs one that
// ignores them.
using OpenWaveFileHook = void (*)(const char16_t* path, bool storeUndo, float startTime);

// Installs the hook DLOpenWaveFile calls and returns the one it replaces; a request stops the program
// when none is installed. Main thread.
OpenWaveFileHook SetOpenWaveFileHook(OpenWaveFileHook hook);

// Creates the fepping task on DLFeppingTaskMain with the fepping semaphore slot, weight 100, started at
// once. False when the task cannot be created. Main thread, while no fepping task exists.
bool DLCreateFeppingTask();

// The fepping task's entry (the parameter is not used).
void DLFeppingTaskMain(void* parameter);

// Takes (on) or releases (off) the idle-sleep assertion; a failure is not reported.
void DLFeppingPowerAssertion(bool on);

