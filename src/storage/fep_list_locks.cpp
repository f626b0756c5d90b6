// The calls that take DocumentsMutex and FepListMutex in order. Relies on platform/mutex.h
// for the mutexes and on document/held_lock_stack.h for the held-lock stack. Any
// thread. See storage/fep_list_locks.h.
#include "storage/fep_list_locks.h"

#include "document/held_lock_stack.h"

int32_t LockDocuments(int32_t timeoutMs) {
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
    ReleaseHeldLocks();
    WaitForMutex(&DocumentsMutex, kWaitForever);
    WaitForMutex(&FepListMutex, kWaitForever);
}

void UnlockDocumentsAndFepList() {
    ReleaseMutex(&FepListMutex);
    ReleaseMutex(&DocumentsMutex);
    RestoreHeldLocks();
}
