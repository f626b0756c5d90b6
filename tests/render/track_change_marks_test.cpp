// Marking a track's document as changed after an edit and as unchanged after a save, the suppression
// that bulk rebuilds use, and resetting the layers' render state of a track.
#include <gtest/gtest.h>

#include "../document/fep_owned_track_fixture.h"
#include "document/change_marking.h"
#include "document/feps/fep_cuts.h"
#include "document/analysis/input_activity.h"
#include "document/tracks/layer_render_state.h"
#include "document/tracks/track_change_mark.h"
#include "document/tracks/track_modified.h"

namespace {

// Checks how edits, saves, recordings and layer resets set or clear the changed flags of a Fep and
// its cuts. The fixture makes tracks 0 to 2 and one Fep on track 0 with tracks 1 and 2 as its
// cuts, so track 0 reports through the Fep itself and the others through cuts[0] and cuts[1]. The
// tests call the marking functions by track index and read the flags back from FepListEntries[0].
// The recording flags are global and outlive a test, so TearDown clears them even when a test
// stops early.
class TrackChangeMarks : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        FixtureTrack table;
        table.layers = {FixtureLayer{0}, FixtureLayer{5}};
        for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(AddTrack(table), i) << "a fixture track could not be made";
        ASSERT_TRUE(MakeFepList(0, {1, 2})) << "the fixture FepList could not be made";
    }
    void TearDown() override {
        CaptureRecordingFlags[kCapturingFlag] = 0;
        CaptureRecordingFlags[kRecordInProgressFlag] = 0;
        FepOwnedTrackFixture::TearDown();
    }

    static bool FepChanged() { return (FepListEntries[0].flags & kFepChanged) != 0; }
    static bool CutChanged(int32_t cut) { return (FepListEntries[0].cuts[cut].flags & kFepCutChanged) != 0; }
};

TEST_F(TrackChangeMarks, EditMarksTheOwnerAndSavingClearsIt) {
    // The first argument says what happened, 0 for an edit and 1 for a save; the second is the
    // track, where -1 stands for the current one.
    DLTrackMarkChanged(0, -1);
    EXPECT_TRUE(FepChanged()) << "an edit of the current track did not mark its Fep changed";
    DLTrackMarkChanged(1, 0);
    EXPECT_FALSE(FepChanged()) << "saving left the Fep marked changed";

    DLTrackMarkChanged(0, 2);
    // Track 2 is the second entry of {1, 2}, so its flag sits at cuts[1].
    EXPECT_TRUE(CutChanged(1)) << "an edit of a FepCut's track did not mark the FepCut";
    DLTrackMarkChanged(1, 2);
    EXPECT_FALSE(CutChanged(1)) << "saving left the FepCut marked changed";
    EXPECT_FALSE(FepChanged()) << "saving a FepCut marked its Fep";
}

TEST_F(TrackChangeMarks, NothingIsMarkedWhenSuppressedForFepplesOrForBadTracks) {
    // Either recording-state flag of the capture suppresses the marking: a recording being set up, or
    // one that runs.
    for (const int flag : {kRecordInProgressFlag, kCapturingFlag}) {
        CaptureRecordingFlags[flag] = 1;
        EXPECT_TRUE(ChangeMarkingSuppressed()) << "recording flag " << flag << " did not suppress change marking";
        DLTrackMarkChanged(0, 0);
        EXPECT_FALSE(FepChanged()) << "an edit during a recording (flag " << flag << ") marked the Fep changed";
        // Cleared before the next pass so that each flag is shown to suppress marking on its own.
        CaptureRecordingFlags[flag] = 0;
    }
    EXPECT_FALSE(ChangeMarkingSuppressed()) << "change marking stayed suppressed with no recording";
    DLTrackMarkChanged(0, 0);
    EXPECT_TRUE(FepChanged()) << "once the recording ended an edit did not mark the Fep changed";
    // Removes the mark just made, since the check after the call for track 9 needs the Fep to
    // start unmarked.
    DLTrackMarkChanged(1, 0);

    FepListEntries[0].cuts[0].flags |= kFepCutKindFepple;
    DLTrackMarkChanged(0, 1);
    EXPECT_FALSE(CutChanged(0)) << "a Fepple cut, which is never saved, was marked changed";

    DLTrackMarkChanged(0, 9);
    EXPECT_FALSE(FepChanged()) << "a track index outside the table marked a document";
}

TEST_F(TrackChangeMarks, SetModifiedMarksWhileSuppressedButNeverAFepple) {
    CaptureRecordingFlags[kRecordInProgressFlag] = 1;
    // The arguments run the other way round from DLTrackMarkChanged: the track comes first, then 1
    // to mark or 0 to clear. The recording flag stays set through the whole test.
    DLTrackSetModified(0, 1);
    EXPECT_TRUE(FepChanged()) << "an undo or a finished fep left its Fep unmarked while marking was suppressed";
    DLTrackSetModified(-1, 0);
    EXPECT_FALSE(FepChanged()) << "clearing the mark of the current track left the Fep changed";

    FepListEntries[0].cuts[0].flags |= kFepCutKindFepple;
    DLTrackSetModified(1, 1);
    EXPECT_FALSE(CutChanged(0)) << "a Fepple cut, which is never saved, was marked changed";
    DLTrackSetModified(2, 1);
    EXPECT_TRUE(CutChanged(1)) << "a FepCut's track did not mark its FepCut";
}

TEST_F(TrackChangeMarks, ResetLayerRenderStateSetsEveryLayerToUnity) {
    DLTrackTables* tables = DLTracks[1].tables;
    ASSERT_NE(tables, nullptr);
    tables->layers[0].level = -640;
    tables->layers[1].level = 1280;
    // Track 0 gets a level as a control: it must still read 256 after track 1 is reset.
    DLTracks[0].tables->layers[0].level = 256;

    DLTrackResetLayerRenderState(1);
    EXPECT_EQ(tables->layers[0].level, 0) << "a layer kept its level";
    EXPECT_EQ(tables->layers[1].level, 0) << "a layer kept its level";
    EXPECT_EQ(DLTracks[0].tables->layers[0].level, 256) << "another track's layer was reset";
    EXPECT_TRUE(CutChanged(0)) << "resetting the layers did not mark the FepCut changed";

    DLTracks[2].flags = 0;  // a free slot holds no loaded track
    DLTracks[2].tables->layers[0].level = 77;
    DLTrackResetLayerRenderState(2);
    EXPECT_EQ(DLTracks[2].tables->layers[0].level, 77) << "a free slot's layers were touched";
    EXPECT_FALSE(CutChanged(1)) << "resetting a free slot marked its FepCut";
    // Puts back the in-use bit alone; other bits the slot had stay cleared.
    DLTracks[2].flags = kTrackSlotInUse;
}

}  // namespace
