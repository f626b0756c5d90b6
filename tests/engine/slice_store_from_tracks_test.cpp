// Storing a block's partial tracks as slices: long-enough tracks become per-frame harmonic groups of
// the slice store (at most 112 a frame, the rest reported to the debug log), a harmonic a note lacks
// is stored empty with one value, groups of other kinds carry their flags and no harmonic numbers, a
// track still too short waits in the block state for a later block, and the repeated first block of a
// later section stores nothing. Tracks are built by hand on a prepared mono run.
#include <gtest/gtest.h>

#include <vector>

#include "analysis_run_fixture.h"
#include "document/notes/slice_store.h"
#include "engine/analysis/point_pools.h"
#include "engine/analysis/track_support.h"
#include "engine/fepping/block_slice_store.h"
#include "platform/debug_log_text.h"
#include "platform/mutex.h"
#include "support/scoped_hook.h"

namespace {

// Each test works on its own run and a newly allocated global slice store. It hand-fills the run's
// block state through AddTrack, then calls Store, which goes through the same two steps for every
// test: collect the frame groups, then write the slices. Results are read straight from the global
// DLSliceStore.
class SliceStoreFromTracks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(AnalysisSliceStoreAlloc(), 1u) << "the slice store could not be made";
        DLBlockState* s = run.state();
        // Block 0 is its own first block, but in section 0, so it is stored. The last test keeps
        // block equal to firstBlock and raises the section to 1 to reach the case that stores
        // nothing.
        s->block = 0;
        s->firstBlock = 0;
        s->section = 0;
        s->last = 0;
        s->trackCount = 0;
    }
    // GoogleTest calls this even when the assertion in SetUp fails, so the free also runs after a
    // failed allocation.
    void TearDown() override { AnalysisSliceStoreFree(); }

    // Adds a track of `points` points from the block's first frame, each with one layer at n x f0.
    DLPartialTrack* AddTrack(int32_t groupId, uint8_t kind, uint8_t n, uint32_t points, float f0 = 440.0f,
                             int32_t bandId = 0) {
        DLBlockState* s = run.state();
        // The track lives in the block state's own array, so the returned pointer still shows what
        // Store did to it. Tracks sit in the order they were added.
        DLPartialTrack& t = s->tracks[s->trackCount++];
        t = DLPartialTrack{};
        // The run of points must be taken after the reset above, which would otherwise clear the
        // pointer.
        t.points = DLPoolAlloc(s, 0);
        EXPECT_NE(t.points, nullptr) << "no run left for a fixture track";
        t.pointCount = static_cast<uint16_t>(points);
        t.startFrame = static_cast<int16_t>(s->firstFrame);
        t.groupId = groupId;
        t.bandId = bandId;
        t.groupFundamental = f0;
        t.kind = kind;
        t.harmonicNumber = n;
        for (uint32_t i = 0; i < points; ++i) {
            DLPartialPoint& p = t.points[i];
            p = DLPartialPoint{};
            p.layers[0].amplitude[0] = p.layers[0].amplitude[1] = 1000.0f;
            // With the default f0 of 440, harmonic 6 gets 440 x 6 = 2640.
            p.layers[0].frequency[0] = p.layers[0].frequency[1] = f0 * n;
            p.activeLayers = 1;
            p.fundamental = f0;
        }
        return &t;
    }

    // Collects and stores the block's frames [first, first + frames).
    void Store(uint32_t frames) {
        DLBlockState* s = run.state();
        const int32_t from = static_cast<int32_t>(s->firstFrame);
        // Collecting comes first because the store step works on the groups gathered for the same
        // half-open frame range. It runs outside the lock; the mutex is held only while slices are
        // written.
        DLCollectFrameGroups(s, from, from + static_cast<int32_t>(frames));
        MutexGuard guard(&SliceStoreMutex);
        DLStoreBlockSlices(s, from, from + static_cast<int32_t>(frames));
    }

    AnalysisRun run{44100};
};

TEST_F(SliceStoreFromTracks, AFrameKeepsItsFirst112GroupsAndReportsTheRest) {
    // Distinct group ids 1001 to 1113 keep the tracks from merging, giving 113 groups, one more
    // than a frame holds. Index 0 must then be 1001 and index 111 must be 1112, with 1113 left
    // over.
    for (int32_t g = 1; g <= 113; ++g) AddTrack(1000 + g, 1, 1, 20);
    // Static so that the lambda can count without a capture, which lets it convert to a plain
    // function pointer. It is zeroed separately because a static keeps its value when the test is
    // repeated in one process.
    static int logged;
    logged = 0;
    ScopedHook<DebugLogTextSink> sink(SetDebugLogTextSink, [](const char*, const char16_t*) { ++logged; });
    Store(20);
    const DLSlice& slice = DLSliceStore[0];
    ASSERT_EQ(slice.groupCount, kMaxHarmonicGroupsPerSlice) << "a full frame did not keep exactly 112 groups";
    EXPECT_EQ(slice.groups[0].linkId, 1001u) << "the groups are not kept in entry order";
    EXPECT_EQ(slice.groups[111].linkId, 1112u) << "the last group kept is not the 112th";
    EXPECT_GT(logged, 0) << "the groups left over were not reported";
}

TEST_F(SliceStoreFromTracks, AHarmonicTheNoteLacksIsStoredEmptyWithOneValue) {
    // All five tracks share group id 7, so they form one note, and number 5 is left out on
    // purpose.
    for (uint8_t n : {1, 2, 3, 4, 6}) AddTrack(7, 1, n, 20);
    Store(20);
    const DLSliceGroup& g = DLSliceStore[3].groups[0];
    ASSERT_EQ(DLSliceStore[3].groupCount, 1u) << "the note's harmonics were not gathered into one group";
    // Harmonic n sits at index n - 1, so the missing 5 is at index 4 and 6 is at index 5. If the
    // gap were closed up, harmonic 6 would land here instead.
    const DLSliceHarmonic& missing = g.harmonics[4];
    EXPECT_EQ(missing.valueCount, 1u) << "a missing harmonic should hold one (empty) value";
    EXPECT_EQ(missing.values[0].amplitude, 0.0f) << "a missing harmonic holds energy";
    EXPECT_EQ(missing.harmonicNumber, 5u) << "a harmonic group's harmonic lost its number";
    EXPECT_GT(g.harmonics[5].values[0].amplitude, 0.0f) << "harmonic 6 lost its energy";
    EXPECT_NEAR(g.harmonics[5].values[0].frequency, 2640.0f, 0.01f) << "harmonic 6 is not in its own slot";
    EXPECT_EQ(g.harmonicCount, kSliceHarmonics) << "a stored group should hold all 48 harmonics";
}

TEST_F(SliceStoreFromTracks, GroupsOfOtherKindsCarryTheirFlagsAndNoHarmonicNumbers) {
    struct Row { uint8_t kind; int32_t bandId; uint16_t flags; uint8_t number; };
    // Kind 18 appears twice to show that its 0x0004 bit follows the band id: band 0 gives 0x8000,
    // band 9 gives 0x8004. Every track is built with harmonic number 1, so an expected 0 means the
    // store dropped the number.
    const Row kRows[] = {
        {1, 0, 0x0000, 1}, {16, 5, 0x8004, 0}, {17, 5, 0x8004, 0}, {18, 0, 0x8000, 0}, {18, 9, 0x8004, 0}, {64, 9, 0x8004, 0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        // Each row reuses the first track entry and the same slice. The group count of 1 below
        // therefore also shows that storing again replaces the slice's groups and does not append
        // to them.
        run.state()->trackCount = 0;
        AddTrack(50, row.kind, 1, 20, 440.0f, row.bandId);
        Store(20);
        const DLSliceGroup& g = DLSliceStore[0].groups[0];
        ASSERT_EQ(DLSliceStore[0].groupCount, 1u);
        EXPECT_EQ(g.flags, row.flags) << "the group's kind flags are wrong";
        EXPECT_EQ(g.harmonics[0].harmonicNumber, row.number) << "the harmonic number does not follow the kind";
        EXPECT_EQ(g.kind, row.kind);
        EXPECT_EQ(g.analysisValue, static_cast<uint32_t>(row.bandId)) << "the band id did not reach the slice";
    }
}

TEST_F(SliceStoreFromTracks, ATrackTooShortWaitsForALaterBlock) {
    // Two points against twenty: the lengths lie well apart, so this test does not pin the exact
    // length at which a track is stored.
    DLPartialTrack* shortTrack = AddTrack(3, 1, 1, 2);
    AddTrack(4, 1, 1, 20);
    Store(20);
    EXPECT_EQ(shortTrack->flags & kTrackClosed, 0) << "a short track was taken out of the block state";
    EXPECT_NE(shortTrack->points, nullptr) << "a short track lost its points";
    ASSERT_EQ(DLSliceStore[0].groupCount, 1u) << "only the long track should have been stored";
    EXPECT_EQ(DLSliceStore[0].groups[0].linkId, 4u);
    // Entry 1 is the long track, the second one added. Storing closes it, while the short one in
    // entry 0 stays open with its points.
    EXPECT_NE(run.state()->tracks[1].flags & kTrackClosed, 0) << "a stored track was kept";
}

TEST_F(SliceStoreFromTracks, TheRepeatedFirstBlockOfALaterSectionStoresNothing) {
    DLBlockState* s = run.state();
    s->block = 3;
    s->firstBlock = 3;
    s->section = 1;
    // At 20 points this track is long enough to be stored in the other tests, so only the block
    // and section values can hold it back.
    AddTrack(9, 1, 1, 20);
    // Marker values that a real store would disturb: one track would set the group count to 1, not
    // 7. The window bounds 11 and 13 are likewise set by hand so that any update shows.
    DLSliceStore[0].groupCount = 7;
    SliceStoreFirstFrame = 11;
    SliceStoreEndFrame = 13;
    Store(20);
    EXPECT_EQ(DLSliceStore[0].groupCount, 7u) << "the overlap block wrote a slice";
    EXPECT_EQ(SliceStoreFirstFrame, 11) << "the overlap block moved the store's window";
    EXPECT_EQ(SliceStoreEndFrame, 13) << "the overlap block moved the store's window";
}

}  // namespace
