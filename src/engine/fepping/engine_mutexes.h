// The mutexes of the fepping road, made with their ranks by the start-up routine
// (engine/engine_locks.h; a wait on a null handle still makes an unranked one). Their places in the
// lock order are in the table of platform/mutex.h; the nestings that decide them:
//   InputMutex before WaveFileMutex (the capture road reads a block with both held);
//   WorkerMutex before SectionMutex (the workers' store step and the progress reads);
//   SliceStoreMutex (document/notes/slice_store.h) before LayerCacheMutex (seam joining);
//   SectionMutex and WorkerMutex are never held while WaveFileMutex is waited for.
#pragma once

#include <initializer_list>

#include "platform/mutex.h"

extern MutexHandle WaveFileMutex;  // opening and reading the source and the temporary wave files
extern MutexHandle InputMutex;     // one capture block read at a time; the capture finish waits on it
extern MutexHandle WorkerMutex;    // the worker table and the workers' control states
extern MutexHandle SectionMutex;   // the section table, its count and the block road counter
extern MutexHandle LayerCacheMutex;  // the layer caches of the current track while notes are joined

// Creates the five mutexes when they do not exist yet. Main thread, before the first fep.
void DLEngineMutexesInit();
