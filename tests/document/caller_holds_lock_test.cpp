// Functions whose contract says the caller holds a lock check it in the test build: called without
// that lock they stop the program, named by the failed check, before they touch a table.
#include <gtest/gtest.h>

#include <cstdint>

#include "document/selection/edit_lock.h"
#include "document/notes/note_deletion.h"
#include "document/notes/note_group_tree.h"
#include "document/render_cache_lock.h"
#include "document/notes/slice_store.h"
#include "document/tracks/track_table.h"
#include "editor/notes/note_image_cache.h"
#include "render/deferred_note_frees.h"

namespace {

// Pairs calls that need a lock with the mutex name expected in the failure message, and runs each
// without that lock as a gtest death test. A second test makes three of these calls with the lock
// held, which shows that the missing lock is what stops them. A new row needs a lambda without
// captures, since the table stores plain function pointers.
struct UnlockedCall {
    const char* name;
    void (*call)();
    const char* check;  // the failed check the program names
};

const UnlockedCall kUnlockedCalls[] = {
    {"deleting a note", [] { DLDeleteNote(0, -1, 0x7FFFFFFF, 0, true); }, "EditMutex"},
    {"freeing a track's note groups", [] { DLTrack track{}; NoteGroupsFreeAll(&track); }, "EditMutex"},
    {"collecting a slice chain",
     [] {
         DLSliceGroup* chain[4] = {};
         uint32_t count = 0;
         uint32_t slice = 0;
         CollectSliceChain(chain, &count, 4, &slice);
     },
     "SliceStoreMutex"},
    {"releasing played render bodies", [] { DLReleasePlayedRenderBodies(1.0f, 0.0f); }, "RenderCacheMutex"},
    {"counting note images", [] { NoteImageCacheEntryCount(); }, "NoteImageCacheMutex"},
};

}  // namespace

TEST(CallerHoldsLock, CallsWithoutTheNamedLockStopInTestBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "the held locks are asserted in debug builds only";
#else
    // This style starts the test program afresh for the child instead of only forking, so the
    // child does not inherit a mutex that another thread holds.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    for (const UnlockedCall& row : kUnlockedCalls) {
        SCOPED_TRACE(row.name);
        // The call dies in a child process, so the loop goes on. The child's error output must
        // match the mutex name, so a crash for another reason fails the row.
        EXPECT_DEATH(row.call(), row.check) << "a call without the lock its contract names went unnoticed";
    }
#endif
}

TEST(CallerHoldsLock, TheSameCallsRunWithTheLockHeld) {
    {
        EditLockGuard edit;
        DLTrack track{};
        NoteGroupsFreeAll(&track);
    }
    {
        MutexGuard store(&SliceStoreMutex);
        DLSliceGroup* chain[4] = {};
        uint32_t count = 0;
        uint32_t slice = 0;
        CollectSliceChain(chain, &count, 4, &slice);
        EXPECT_EQ(count, 0u) << "an empty store gave a chain";
    }
    {
        MutexGuard images(&NoteImageCacheMutex);
        EXPECT_EQ(NoteImageCacheEntryCount(), 0u) << "the empty cache counted entries";
    }
}
