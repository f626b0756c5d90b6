// The edit lock takes the edit mutex and, once the engine has made it, the render-cache mutex, and
// lets both go; freeing a track's note lists frees every body and notation list or, when asked, only
// empties the lists; refreshing a note's data re-derives the phases of pitched bodies only.
#include <gtest/gtest.h>

#include <thread>

#include "document/selection/edit_lock.h"
#include "document/harmonics/harmonic_phases.h"
#include "document/notes/note_list.h"
#include "document/notes/note_phase_refresh.h"
#include "document/render_cache_lock.h"
#include "document/tracks/track_table.h"
#include "track_fixture.h"

namespace {

// Whether another thread could take the mutex right now.
bool FreeForOtherThreads(MutexHandle* handle) {
    bool taken = false;
    std::thread([&] {
        taken = WaitForMutex(handle, 0) == 0;
        if (taken) ReleaseMutex(handle);
    }).join();
    return taken;
}

}  // namespace

TEST(EditLock, TakesTheRenderCacheLockOnlyOnceItExists) {
    // The test program's start-up made both locks; lend the render-cache handle out to see the edit
    // lock work without it, as before the engine has started.
    MutexHandle renderCache = RenderCacheMutex;
    RenderCacheMutex = nullptr;
    EditLock();
    EXPECT_TRUE(MutexHeldByThisThread(&EditMutex)) << "the edit lock did not take the edit mutex";
    EXPECT_FALSE(FreeForOtherThreads(&EditMutex)) << "another thread could edit while the lock was held";
    EXPECT_EQ(RenderCacheMutex, nullptr) << "the edit lock made the render-cache lock itself";
    EditUnlock();
    EXPECT_TRUE(FreeForOtherThreads(&EditMutex)) << "the edit mutex stayed held";
    RenderCacheMutex = renderCache;
    {
        EditLockGuard outer;
        EditLockGuard nested;  // edits nest
        EXPECT_TRUE(MutexHeldByThisThread(&RenderCacheMutex)) << "the render-cache lock was not taken";
        EXPECT_FALSE(FreeForOtherThreads(&RenderCacheMutex)) << "the mixer could read a body being edited";
    }
    EXPECT_TRUE(FreeForOtherThreads(&EditMutex)) << "nested edit locks left the edit mutex held";
    EXPECT_TRUE(FreeForOtherThreads(&RenderCacheMutex)) << "nested edit locks left the render-cache mutex held";
}

class NoteListRelease : public TrackTableFixture {};

TEST_F(NoteListRelease, FreesBodiesAndNotationOrOnlyEmptiesTheLists) {
    ASSERT_EQ(AddTrack(FixtureTrack{.notes = {{}, {.percussion = true}, {.hasBody = false}}}), 0);
    ASSERT_NE(DLNoteNotationList(&NoteAt(0, 0), 1), nullptr);
    DLTracks[0].backgroundImage = static_cast<uint8_t*>(std::malloc(16));
    DLTracks[0].backgroundImageSize = 16;

    DLNote* notes = DLTracks[0].noteLists[0].notes;
    DLFreeNoteLists(&DLTracks[0], 1);
    EXPECT_EQ(DLTracks[0].noteLists[0].count, 0u) << "keeping the arrays must still empty the list";
    EXPECT_EQ(DLTracks[0].noteLists[0].notes, notes) << "keeping the arrays dropped the array";
    EXPECT_NE(notes[0].part.body, nullptr) << "keeping the arrays freed a body";
    EXPECT_EQ(DLTracks[0].backgroundImage, nullptr) << "the background image was kept";

    DLTracks[0].noteLists[0].count = 3;  // hand the kept notes back so that they are freed below
    DLFreeNoteLists(&DLTracks[0], 0);
    EXPECT_EQ(DLTracks[0].noteLists[0].notes, nullptr) << "the note array was not freed";
    EXPECT_EQ(DLTracks[0].noteLists[0].capacity, 0u);
    EXPECT_EQ(DLTracks[0].noteLists[0].count, 0u);

    DLNote lone{};
    DLNoteInit(&lone, 1);
    DLFreeNoteData(&lone, 0);  // no body: nothing to do
    lone.partCount = 0;
    lone.part.body = new DLNoteData{};
    DLFreeNoteData(&lone, -1);
    EXPECT_NE(lone.part.body, nullptr) << "a note without parts must keep its body pointer";
    lone.partCount = 1;
    DLFreeNoteData(&lone, 1);
    EXPECT_NE(lone.part.body, nullptr) << "a part past the count was freed";
    DLFreeNoteData(&lone, -1);
    EXPECT_EQ(lone.part.body, nullptr) << "the body was not freed";
}

TEST_F(NoteListRelease, RefreshRebuildsPhasesOfPitchedBodiesOnly) {
    ASSERT_EQ(AddTrack(FixtureTrack{.notes = {{.frames = 8}, {.frames = 8, .percussion = true}}}), 0);
    FillTestSamples(NoteAt(0, 0).part.body);
    FillTestSamples(NoteAt(0, 1).part.body);
    DLNoteRefreshData(&NoteAt(0, 0), 0, false);
    EXPECT_EQ(PhaseOf(NoteAt(0, 0).part.body, 1, 0, 0), 0u) << "phases were not rebuilt from 0";
    EXPECT_NE(PhaseOf(NoteAt(0, 0).part.body, 1, 0, 1), TestPhase(1, 0, 1)) << "later phases were not rebuilt";
    DLTrackRefreshAllNoteData(0);
    EXPECT_EQ(PhaseOf(NoteAt(0, 1).part.body, 1, 0, 3), TestPhase(1, 0, 3)) << "a percussion body's phases changed";
}
