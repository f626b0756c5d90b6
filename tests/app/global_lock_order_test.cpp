// The start-up routine's lock order: every global lock of the program gets its rank, in the order of
// the table in platform/mutex.h, so that a thread may take them only from the outermost down; and a
// wait out of that order on the real locks stops the test build.
#include <gtest/gtest.h>

#include <string>

#include "app/global_locks.h"
#include "audio_io/playback/transport_state.h"
#include "audio_io/playback/wave_playback.h"
#include "document/selection/edit_lock.h"
#include "document/notes/note_set.h"
#include "document/render_cache_lock.h"
#include "document/notes/slice_store.h"
#include "editor/notes/note_image_cache.h"
#include "engine/analysis/block_handover.h"
#include "engine/analysis/group_ids.h"
#include "engine/fepping/engine_mutexes.h"
#include "engine/segmentation/region_ids.h"
#include "platform/mouse_tracking.h"
#include "platform/mutex.h"
#include "render/effects/effect_scratch_table.h"
#include "render/render_chunks.h"
#include "render/render_file.h"
#include "storage/fep_list_locks.h"

namespace {

// Pairs a lock's name, used in failure messages, with the address of its handle. The address also
// identifies the lock when the rank test compares two rows.
struct NamedLock {
    const char* name;
    MutexHandle* handle;
};

// Every global lock, outermost first.
const NamedLock kLocksInOrder[] = {
    {"DocumentsMutex", &DocumentsMutex},   {"FepListMutex", &FepListMutex},
    {"PlaybackRestartMutex", &PlaybackRestartMutex}, {"PlaybackStateMutex", &PlaybackStateMutex},
    {"PlaybackMixMutex", &PlaybackMixMutex},
    {"InputMutex", &InputMutex},           {"WaveFileMutex", &WaveFileMutex},
    {"WorkerMutex", &WorkerMutex},         {"SectionMutex", &SectionMutex},
    {"SliceStoreMutex", &SliceStoreMutex}, {"LayerCacheMutex", &LayerCacheMutex},
    {"EditMutex", &EditMutex},             {"RenderCacheMutex", &RenderCacheMutex},
    {"RenderFileMutex", &RenderFileMutex}, {"NoteImageCacheMutex", &NoteImageCacheMutex},
    {"SelectionMutex", &SelectionMutex},   {"RenderTaskMutex", &RenderTaskMutex},
    {"ScratchMutex", &ScratchMutex},       {"DLHandoverMutex", &DLHandoverMutex},
    {"GroupIdMutex", &GroupIdMutex},       {"DLRegionIdMutex", &DLRegionIdMutex},
    {"MouseStateMutex", &MouseStateMutex},
};

}  // namespace

TEST(GlobalLockOrder, StartUpRanksEveryGlobalLockInTheTablesOrder) {
    CreateGlobalLocks();  // a second call changes nothing
    // Stops at the first null handle, so the waits below only get locks that exist.
    for (const NamedLock& outer : kLocksInOrder) {
        ASSERT_NE(*outer.handle, nullptr) << outer.name << " was not created at start-up";
    }
    for (const NamedLock& held : kLocksInOrder) {
        ASSERT_EQ(WaitForMutex(held.handle, 0), 0) << held.name << " could not be taken";
        // Turns true once the inner loop has passed the held lock, so it doubles as the expected
        // answer. With EditMutex held, the twelfth row, the eleven rows before it must be refused
        // and the ten after it allowed.
        bool isLater = false;
        for (const NamedLock& next : kLocksInOrder) {
            // The held lock itself is neither outside nor inside: taking it again must be allowed,
            // so it skips the comparison below.
            if (next.handle == held.handle) {
                isLater = true;
                EXPECT_TRUE(MutexOrderAllows(next.handle)) << "re-entering " << held.name << " was refused";
                continue;
            }
            SCOPED_TRACE(std::string(held.name) + " held, then " + next.name);
            EXPECT_EQ(MutexOrderAllows(next.handle), isLater)
                << (isLater ? "a lock ranked inside the held one was refused"
                            : "a lock ranked outside the held one was allowed: it has no rank or the wrong one");
        }
        // Must come before the next round. If this lock were still held then, asking for it would
        // count as re-entry and be allowed where the table expects a refusal.
        ReleaseMutex(held.handle);
    }
}

TEST(GlobalLockOrder, TestBuildsStopAWaitOutOfOrderOnTheRealLocks) {
#ifdef NDEBUG
    GTEST_SKIP() << "the order is asserted in debug builds only";
#else
    // In this style the child process runs the test binary afresh up to the death statement, so it
    // does not inherit the threads of the parent.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // Both waits run in the child, so the parent never holds EditMutex. The child must die with
    // "lock order" in its error output; dying for another reason fails the test too.
    EXPECT_DEATH(
        {
            WaitForMutex(&EditMutex, 0);
            WaitForMutex(&FepListMutex, 0);
        },
        "lock order")
        << "taking the FepList lock under the edit lock went unnoticed";
    // A closer pair than the one above: SelectionMutex is the sixteenth row and RenderCacheMutex
    // the thirteenth.
    EXPECT_DEATH(
        {
            WaitForMutex(&SelectionMutex, 0);
            WaitForMutex(&RenderCacheMutex, 0);
        },
        "lock order")
        << "taking the render-cache lock under the selection lock went unnoticed";
    EXPECT_DEATH(
        {
            WaitForMutex(&EditMutex, 0);
            WaitForMutex(&PlaybackRestartMutex, 0);
        },
        "lock order")
        << "taking the transport's restart lock under the edit lock went unnoticed";
#endif
}
