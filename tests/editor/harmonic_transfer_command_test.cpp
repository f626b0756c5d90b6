// The harmonic transfer commands over the selection: the set-up pass places a copy of a selected note
// at the transfer ratio where it has no partner (and none where it has one), a transfer pass moves the
// shared harmonics into that copy and ends the run, a pass 1 after the set-up only ends it, and the
// stepwise transfer of all selected notes sets up once and moves harmonics in the step's direction; a
// delete during a transfer moves the deleted notes' harmonics to their partners first.
#include <gtest/gtest.h>

#include <vector>

#include "../document/body_fixture.h"
#include "../document/note_set_fixture.h"
#include "document/harmonics/harmonic_transfer_hooks.h"
#include "document/harmonics/harmonic_transfer_state.h"
#include "document/notes/note_record.h"
#include "editor/editor_key_edits.h"
#include "editor/harmonic_transfer_command.h"
#include "playback_teardown.h"
#include "support/scoped_hook.h"

namespace {

bool SnapshotTaken() { return true; }
// A spectrum left as it is: the envelope and the peaks are the spectrum itself, so that no frame stands
// out of the envelope and the fixtures' levels decide alone.
void UnshapedSpectrum(const float* spectrum, uint32_t count, float, float* envelope, float* peaks) {
    for (uint32_t i = 0; i < count; ++i) envelope[i] = peaks[i] = spectrum[i];
}

class HarmonicTransferCommandTest : public NoteSetFixture {
protected:
    void SetUp() override {
        NoteSetFixture::SetUp();
        HarmonicTransferHooks hooks = InstalledHook(SetHarmonicTransferHooks);
        hooks.refreshDragSnapshot = SnapshotTaken;
        hooks.shapeSpectrum = UnshapedSpectrum;
        previous_ = SetHarmonicTransferHooks(hooks);
        HarmonicTransfer = HarmonicTransferState{kTransferPitched, 1.0f, 0, 0, 0, 0.0f};
    }
    void TearDown() override {
        // A transfer pass plays the selection: the player must be gone before the next test's notes.
        EXPECT_TRUE(StopPlaybackAndWait()) << "the selection's playback did not end";
        HarmonicTransfer = HarmonicTransferState{};
        SetHarmonicTransferHooks(previous_);
        NoteSetFixture::TearDown();
    }

    // A current track of 0.01 s frames with the notes; note 0 has four equal harmonics and is selected.
    void TrackWithSelectedNote(const std::vector<FixtureNote>& notes) {
        FixtureTrack table;
        table.notes = notes;
        ASSERT_GE(AddTrack(table, true), 0) << "the fixture track could not be added";
        SetHarmonics(&NoteAt(DLCurrentTrack, 0), {1000, 1000, 1000, 1000});
        NoteSelectionSet->indexes[0] = 0;
        NoteSelectionSet->count = 1;
    }

    static const DLNoteList& Notes() { return DLTracks[DLCurrentTrack].noteLists[0]; }

    // The note whose body's fundamental is near f, or null.
    static const DLNote* NoteAtPitch(float f) {
        for (uint32_t i = 0; i < Notes().count; ++i) {
            const DLNoteData* body = Notes().notes[i].part.body;
            if (body != nullptr && std::abs(body->pitch[0] - f) < 1.0f) return &Notes().notes[i];
        }
        return nullptr;
    }

private:
    HarmonicTransferHooks previous_ = {};
};

}  // namespace

TEST_F(HarmonicTransferCommandTest, TheSetUpPlacesACopyAtTheRatioOnlyWhereNoPartnerIs) {
    TrackWithSelectedNote({{.start = 0.1f, .end = 0.2f, .frames = 10, .fundamental = 220.0f}});
    HarmonicTransferCommand(kTransferPassSetUp, false, nullptr);
    ASSERT_EQ(Notes().count, 2u) << "the set-up did not place a transposed copy";
    const DLNote* copy = NoteAtPitch(440.0f);
    ASSERT_NE(copy, nullptr) << "the copy is not an octave above (amount 1)";
    EXPECT_NEAR(copy->placementStart, 0.1f, 0.011f) << "the copy is not placed over its source";
    EXPECT_EQ(HarmonicLevel(*copy, 0, 5), 1000.0f) << "the copy's first harmonic is not the source's second";
    EXPECT_EQ(HarmonicTransfer.mode, kTransferPitched) << "the set-up pass ended the run";
    EXPECT_EQ(HarmonicTransfer.firstPassDone, 1);
    EXPECT_EQ(NoteSelectionSet->count, 1u) << "the copy joined the selection";

    HarmonicTransferCommand(kTransferPassTransfer, false, nullptr);
    EXPECT_EQ(Notes().count, 2u) << "a transfer pass after the set-up changed the notes";
    EXPECT_EQ(HarmonicTransfer.mode, kTransferNone) << "a transfer pass after the set-up did not end the run";

    ResetSets();
    ResetTable();
    HarmonicTransfer = HarmonicTransferState{kTransferPitched, 1.0f, 0, 0, 0, 0.0f};
    TrackWithSelectedNote({{.start = 0.1f, .end = 0.2f, .frames = 10, .fundamental = 220.0f},
                           {.start = 0.1f, .end = 0.2f, .frames = 10, .fundamental = 440.0f}});
    HarmonicTransferCommand(kTransferPassSetUp, false, nullptr);
    EXPECT_EQ(Notes().count, 2u) << "a note with a partner at every frame got a copy";
}

TEST_F(HarmonicTransferCommandTest, AWideTransferPassMovesTheSharedHarmonicsIntoTheCopyAndEndsTheRun) {
    TrackWithSelectedNote({{.start = 0.1f, .end = 0.2f, .frames = 10, .fundamental = 220.0f}});
    HarmonicTransferCommand(kTransferPassWide, false, nullptr);
    ASSERT_EQ(Notes().count, 2u);
    const DLNote* lower = NoteAtPitch(220.0f);
    const DLNote* upper = NoteAtPitch(440.0f);
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    for (int32_t t = 0; t < 10; ++t) {
        EXPECT_EQ(HarmonicLevel(*lower, 1, t), 0.0f) << "the lower note kept its second harmonic at frame " << t;
        EXPECT_EQ(HarmonicLevel(*lower, 0, t), 1000.0f) << "the lower note's own harmonic moved at frame " << t;
        EXPECT_GE(HarmonicLevel(*upper, 0, t), 1000.0f) << "the copy did not take the harmonic at frame " << t;
    }
    EXPECT_EQ(HarmonicTransfer.mode, kTransferNone) << "the transfer pass did not end the run";
    EXPECT_EQ(HarmonicTransfer.amount, 0.0f);
}

TEST_F(HarmonicTransferCommandTest, NothingHappensOutsideThePitchedModeOrWithoutASelection) {
    TrackWithSelectedNote({{.start = 0.1f, .end = 0.2f, .frames = 10, .fundamental = 220.0f}});
    HarmonicTransfer.mode = kTransferNone;
    HarmonicTransferCommand(kTransferPassWide, false, nullptr);
    HarmonicTransferAll(0.5f);
    EXPECT_EQ(Notes().count, 1u) << "a command ran outside the pitched transfer";
    HarmonicTransfer.mode = kTransferPitched;
    NoteSelectionSet->count = 0;
    HarmonicTransferCommand(kTransferPassWide, false, nullptr);
    EXPECT_EQ(Notes().count, 1u) << "the command ran without a selection";
    EXPECT_EQ(HarmonicTransfer.firstPassDone, 0);
}

TEST_F(HarmonicTransferCommandTest, StepwiseTransferSetsUpOnceAndMovesHarmonicsInTheStepsDirection) {
    TrackWithSelectedNote({{.start = 0.1f, .end = 0.2f, .frames = 10, .fundamental = 220.0f}});
    HarmonicTransferAll(1.0f);
    ASSERT_EQ(Notes().count, 2u) << "the first step did not set up the copy";
    EXPECT_EQ(HarmonicTransfer.lastStep, 1.0f);
    EXPECT_EQ(HarmonicTransfer.undoStored, 1) << "the run stored no undo step";
    const DLNote* lower = NoteAtPitch(220.0f);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(HarmonicLevel(*lower, 1, 5), 0.0f) << "a whole step up left the shared harmonic in the lower note";

    HarmonicTransferAll(1.0f);
    EXPECT_EQ(Notes().count, 2u) << "a later step set up another copy";

    // Down again: the copy gives the harmonic back and, emptied against the amount's direction, goes.
    HarmonicTransferAll(-1.0f);
    ASSERT_EQ(Notes().count, 1u) << "the emptied copy stayed";
    EXPECT_GE(HarmonicLevel(Notes().notes[0], 1, 5), 1000.0f) << "a whole step down did not bring the harmonic back";
    EXPECT_EQ(HarmonicTransfer.mode, kTransferPitched) << "stepping ended the run";
}

TEST_F(HarmonicTransferCommandTest, DeletingDuringATransferFirstMovesTheHarmonicsToThePartner) {
    TrackWithSelectedNote({{.start = 0.1f, .end = 0.2f, .frames = 10, .fundamental = 220.0f},
                           {.start = 0.1f, .end = 0.2f, .frames = 10, .fundamental = 440.0f}});
    SetHarmonics(&NoteAt(DLCurrentTrack, 1), {500, 500});
    DeleteKeyCommand(127);
    ASSERT_EQ(Notes().count, 1u) << "the selected note was not deleted";
    const DLNote* partner = NoteAtPitch(440.0f);
    ASSERT_NE(partner, nullptr) << "the partner was deleted with the selection";
    EXPECT_EQ(HarmonicLevel(*partner, 0, 5), 1500.0f) << "the partner did not take the deleted note's harmonic";
    EXPECT_EQ(HarmonicTransfer.mode, kTransferNone) << "the delete did not end the transfer";
}
