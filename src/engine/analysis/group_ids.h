// The group id counter: the process-wide source of the ids that tie a note in progress (its partial
// tracks) together. Harmonic grouping and the onset splitting of every worker take ids from it under
// GroupIdMutex, so ids are unique across workers but not in time order. GroupIdMutex is taken alone
// (it holds nothing else while held).
#pragma once

#include <cstdint>

#include "platform/mutex.h"

// Guards DLGroupIdCounter. Made on first use under a one-time guard, so any worker may be first.
extern MutexHandle GroupIdMutex;
// The next id to hand out; ids start at 1 so that 0 keeps meaning "no group".
extern int32_t DLGroupIdCounter;

// Reads the counter and advances it by one under GroupIdMutex; returns the id read. Any thread.
int32_t DLTakeGroupId();
