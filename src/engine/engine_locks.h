// The start-up routine for the global locks that the engine, the document model and the platform
// layer own, each with its rank in the lock order (platform/mutex.h). The Fepper program calls it
// alone (it takes no other global lock on a road that needs the order); the application's start-up
// routine (app/global_locks.h) calls it and adds the locks of the higher subsystems. Main thread,
// once, before any other thread starts.
#pragma once

// Creates each of these global mutexes that does not exist yet and gives every one its rank:
// InputMutex, WaveFileMutex, WorkerMutex, SectionMutex, SliceStoreMutex, LayerCacheMutex, EditMutex,
// SelectionMutex, DLHandoverMutex, GroupIdMutex, DLRegionIdMutex, MouseStateMutex. Calling it again
// changes nothing. Main thread, before other threads start.
void CreateEngineLocks();
