// The held-lock stack (see held_lock_stack.h). Main thread.
#include "document/held_lock_stack.h"

#include "document/feps/fep_list_mutexes.h"
#include "document/render_cache_lock.h"
#include "document/script_context_state.h"
#include "document/selection/edit_lock.h"
#include "platform/mutex.h"
#include "platform/task.h"

namespace {

// Locks of a frame, in the order they are released (the order they are taken back is below).
constexpr int kHeldLockCount = 4;

MutexHandle* HeldLock(int which) {
    switch (which) {
        case 0:
            return &EditMutex;
        case 1:
            return &RenderCacheMutex;
        case 2:
            return &DocumentsMutex;
        default:
            return &FepListMutex;
    }
}

struct HeldLockFrame {
    uint16_t counts[kHeldLockCount];
};

HeldLockFrame heldLockStack[kHeldLockStackDepth];
uint32_t heldLockDepth = 0;
// Releases made while all frames were in use: they released nothing, and each one's matching
// restore must take nothing back either, rather than pop a frame that belongs to an outer release.
uint32_t overflowReleases = 0;

// A native command keeps its locks; a script call, or a callback while idle in the Tk loop, gives
// them up while it waits.
bool HeldLocksMayMove() {
    return (ScriptContextState != kContextNativeCommand || TkLoopActive != 0) && IsMainTask();
}

}  // namespace

void ReleaseHeldLocks() {
    if (!HeldLocksMayMove()) {
        return;
    }
    if (heldLockDepth >= kHeldLockStackDepth) {
        ++overflowReleases;
        return;
    }
    HeldLockFrame& frame = heldLockStack[heldLockDepth];
    // Passes of one release each until a pass lets go of nothing: a recursive hold is undone as
    // often as it was taken, and a lock this thread does not hold is never touched.
    bool releasedAny = true;
    for (int which = 0; which < kHeldLockCount; ++which) {
        frame.counts[which] = 0;
    }
    while (releasedAny) {
        releasedAny = false;
        for (int which = 0; which < kHeldLockCount; ++which) {
            if (ReleaseMutex(HeldLock(which)) != 0) {
                ++frame.counts[which];
                releasedAny = true;
            }
        }
    }
    ++heldLockDepth;
}

void RestoreHeldLocks() {
    if (!HeldLocksMayMove()) {
        return;
    }
    if (overflowReleases > 0) {
        --overflowReleases;
        return;
    }
    if (heldLockDepth == 0) {
        return;
    }
    --heldLockDepth;
    HeldLockFrame& frame = heldLockStack[heldLockDepth];
    // Each group is taken back in the lock order (DocumentsMutex before FepListMutex, EditMutex
    // before RenderCacheMutex). Taking FepListMutex first and then waiting for DocumentsMutex would
    // deadlock against a worker that holds DocumentsMutex and waits for FepListMutex.
    static const int kRestoreOrder[kHeldLockCount] = {2, 3, 0, 1};
    bool pending = true;
    while (pending) {
        pending = false;
        for (int which : kRestoreOrder) {
            if (frame.counts[which] == 0) {
                continue;
            }
            WaitForMutex(HeldLock(which), kWaitForever);
            --frame.counts[which];
            pending = pending || frame.counts[which] > 0;
        }
    }
}

uint32_t HeldLockStackDepth() {
    return heldLockDepth;
}
