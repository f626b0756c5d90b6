// Taking the two locks around the FepList and its documents (document/feps/fep_list_mutexes.h), and a scope
// that holds both. DocumentsMutex is taken before FepListMutex and released after it, and a thread never waits for
// DocumentsMutex while holding other global locks, so the document lock calls first hand back what the
// main thread holds inside a script call or while idle in the Tk loop (scripting/host/command_contexts.h)
// and take it back when they unlock. Any thread; the held-lock stack acts only on the main thread.
#pragma once

#include <cstdint>

#include "document/feps/fep_list_mutexes.h"
#include "platform/mutex.h"

// ReleaseHeldLocks, then waits for DocumentsMutex up to timeoutMs (0x7fffffff waits forever, 0 only
// tries). On a time-out the held locks are taken back at once, so the caller holds exactly what it
// held before. Returns 0 when locked, 0x102 on time-out.
int32_t LockDocuments(int32_t timeoutMs);
// Releases DocumentsMutex once, then RestoreHeldLocks.
void UnlockDocuments();

// ReleaseHeldLocks, then DocumentsMutex and FepListMutex, both waiting forever.
void LockDocumentsAndFepList();
// Releases FepListMutex, then DocumentsMutex, then RestoreHeldLocks.
void UnlockDocumentsAndFepList();

// Holds DocumentsMutex and FepListMutex for one scope: LockDocumentsAndFepList when made,
// UnlockDocumentsAndFepList when the scope ends.
class DocumentsAndFepListLock {
public:
    DocumentsAndFepListLock() { LockDocumentsAndFepList(); }
    ~DocumentsAndFepListLock() { UnlockDocumentsAndFepList(); }
    DocumentsAndFepListLock(const DocumentsAndFepListLock&) = delete;
    DocumentsAndFepListLock& operator=(const DocumentsAndFepListLock&) = delete;
};
