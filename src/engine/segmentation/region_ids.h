// Region ids of the segmentation: one counter shared by every analysis worker, so that an event keeps
// an id no other event of the run has. Guarded by its own mutex (no place in the lock order: nothing
// else is taken while it is held), waited on without a time-out; any worker thread.
#pragma once

#include <cstdint>

#include "platform/mutex.h"

// The last id handed out; a new id is the counter incremented first, so ids start at 1.
extern uint32_t DLRegionIdCounter;
// Guards DLRegionIdCounter (and the event-track set counter that shares it).
extern MutexHandle DLRegionIdMutex;

// Creates DLRegionIdMutex when it does not exist yet. Starting thread, before any worker runs.
void DLRegionIdMutexInit();

// Increments DLRegionIdCounter under DLRegionIdMutex and returns the new value. Any worker thread.
uint32_t DLRegionNewId();
