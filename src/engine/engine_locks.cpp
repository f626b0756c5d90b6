// The start-up routine of the engine's, the document model's and the platform's global locks (see
// engine_locks.h): one row per lock, in the order of the rank table in platform/mutex.h. Relies on
// the headers that own each lock.
#include "engine/engine_locks.h"

#include <cstdint>

#include "document/selection/edit_lock.h"
#include "document/notes/note_set.h"
#include "document/notes/slice_store.h"
#include "engine/analysis/block_handover.h"
#include "engine/analysis/group_ids.h"
#include "engine/fepping/engine_mutexes.h"
#include "engine/segmentation/region_ids.h"
#include "platform/mouse_tracking.h"
#include "platform/mutex.h"

namespace {

struct RankedLock {
    MutexHandle* handle;
    int32_t rank;
};

}  // namespace

void CreateEngineLocks() {
    const RankedLock kLocks[] = {
        {&InputMutex, kLockRankInput},
        {&WaveFileMutex, kLockRankWaveFile},
        {&WorkerMutex, kLockRankWorker},
        {&SectionMutex, kLockRankSection},
        {&SliceStoreMutex, kLockRankSliceStore},
        {&LayerCacheMutex, kLockRankLayerCache},
        {&EditMutex, kLockRankEdit},
        {&SelectionMutex, kLockRankSelection},
        {&DLHandoverMutex, kLockRankHandover},
        {&GroupIdMutex, kLockRankGroupId},
        {&DLRegionIdMutex, kLockRankRegionId},
        {&MouseStateMutex, kLockRankMouseState},
    };
    // SetMutexRank creates the mutex of a null handle first.
    for (const RankedLock& lock : kLocks) {
        SetMutexRank(lock.handle, lock.rank);
    }
}
