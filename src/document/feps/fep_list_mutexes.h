// The two locks of the FepList's table and its documents, and the plain wait for the list's own lock.
// DocumentsMutex guards the documents as a whole against concurrent readers such as drawing;
// FepListMutex guards the entries, their FepCut arrays and the tracks they own. Both are recursive
// platform mutexes, made with their ranks by the start-up routine (app/global_locks.h); DocumentsMutex
// is taken before FepListMutex. The calls that take the documents lock and hand back what the main
// thread holds while it waits are storage/fep_list_locks.h's. Any thread.
#pragma once

#include "platform/mutex.h"

extern MutexHandle DocumentsMutex;
extern MutexHandle FepListMutex;

// Takes FepListMutex alone, waiting forever, for changes to the list only (marks, moves, loading a
// document into an entry); release it with ReleaseMutex(&FepListMutex).
void LockFepList();
