// DocumentsMutex and FepListMutex and the calls that take them in order. Relies on platform/mutex.h
// for the mutexes and their ranks and on scripting/command_contexts.h for the held-lock stack. Any
// thread. See storage/fep_list_locks.h.
#include "storage/fep_list_locks.h"

#include "scripting/command_contexts.h"

MutexHandle DocumentsMutex = nullptr;
MutexHandle FepListMutex = nullptr;

void CreateFepListLocks() {
    // Creation is not guarded: the first call happens at start-up, before a second thread exists.
    if (DocumentsMutex == nullptr) {
        SetMutexRank(&DocumentsMutex, kLockRankDocuments);
    }
    if (FepListMutex == nullptr) {
        SetMutexRank(&FepListMutex, kLockRankFepList);
    }
}

int32_t LockDocuments(int32_t timeoutMs) {
    CreateFepListLocks();
    ReleaseHeldLocks();
    int32_t result = WaitForMutex(&DocumentsMutex, timeoutMs);
    if (result != 0) {
        // Take back at once what was handed over, so the caller holds exactly what it held before.
        RestoreHeldLocks();
    }
    return result;
}

void UnlockDocuments() {
    ReleaseMutex(&DocumentsMutex);
    RestoreHeldLocks();
}

void LockDocumentsAndFepList() {
    CreateFepListLocks();
    ReleaseHeldLocks();
    WaitForMutex(&DocumentsMutex, kWaitForever);
    WaitForMutex(&FepListMutex, kWaitForever);
}

void UnlockDocumentsAndFepList() {
    ReleaseMutex(&FepListMutex);
    ReleaseMutex(&DocumentsMutex);
    RestoreHeldLocks();
}

void LockFepList() {
    CreateFepListLocks();
    WaitForMutex(&FepListMutex, kWaitForever);
}
