// Harmonic transfer between notes: the amount steps and their ratios, ending a run (taken back only
// when cancelled), the pitch match limit, the window of notes that can overlap a note, partners and
// duplicates found at the transfer's ratio, a note transposed up and down with its harmonics renumbered,
// and the preview's attenuation of the harmonics the transfer would take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "body_fixture.h"
#include "document/harmonics/harmonic_layout.h"
#include "document/harmonics/harmonic_transfer_hooks.h"
#include "document/harmonics/harmonic_transfer_state.h"
#include "document/notes/note_record.h"
#include "editor/edit_modes.h"
#include "editor/harmonic_transfer.h"
#include "note_set_fixture.h"
#include "support/scoped_hook.h"

namespace {

// What the transfer asked of its services.
struct ServiceCalls {
    int snapshots = 0;
    int undos = 0;
    // An input rather than a record: a test sets it to make RefreshSnapshot report failure.
    bool snapshotFails = false;
};
// The hooks are free functions with no object to write to, so their record is a global; SetUp
// clears it, and a test that counts calls per row clears it again itself.
ServiceCalls gTransferCalls;
bool RefreshSnapshot() {
    // Counted before the result is decided, so a refresh that fails still shows up as a call.
    ++gTransferCalls.snapshots;
    return !gTransferCalls.snapshotFails;
}
void UndoLast() { ++gTransferCalls.undos; }
// A spectrum left as it is: the envelope and the peaks are the spectrum itself, so that no frame stands
// out of the envelope and the fixtures' levels decide alone.
void UnshapedSpectrum(const float* spectrum, uint32_t count, float, float* envelope, float* peaks) {
    for (uint32_t i = 0; i < count; ++i) envelope[i] = peaks[i] = spectrum[i];
}

// Replaces three of the transfer's services and puts the global transfer state, the hooks and the
// edit mode back after each test. The tests write HarmonicTransfer and EditMode directly, so
// without this a run left open by one test would leak into the next.
class HarmonicTransferTest : public NoteSetFixture {
protected:
    void SetUp() override {
        NoteSetFixture::SetUp();
        gTransferCalls = ServiceCalls{};
        // Start from the hooks already installed, so that the services not replaced here keep
        // working.
        HarmonicTransferHooks hooks = InstalledHook(SetHarmonicTransferHooks);
        hooks.refreshDragSnapshot = RefreshSnapshot;
        hooks.undoLastStep = UndoLast;
        hooks.shapeSpectrum = UnshapedSpectrum;
        // The setter returns the hooks it replaces; TearDown hands them back to it.
        previous_ = SetHarmonicTransferHooks(hooks);
        HarmonicTransfer = HarmonicTransferState{};
        savedEditMode_ = EditMode;
    }
    void TearDown() override {
        EditMode = savedEditMode_;
        HarmonicTransfer = HarmonicTransferState{};
        SetHarmonicTransferHooks(previous_);
        NoteSetFixture::TearDown();
    }

    // A current track of 0.01 s frames with the given notes.
    void AddTrackWith(const std::vector<FixtureNote>& notes) {
        FixtureTrack table;
        table.notes = notes;
        // ASSERT_GE returns from this helper only: a failed add is reported, but the calling test
        // goes on without its track.
        ASSERT_GE(AddTrack(table, true), 0) << "the fixture track could not be added";
    }

private:
    HarmonicTransferHooks previous_ = {};
    uint32_t savedEditMode_ = 0;
};

}  // namespace

TEST_F(HarmonicTransferTest, AmountStepsByHalvesNearZeroAndByWholeStepsBeyond) {
    struct Row {
        float from;
        int32_t step;
        float amount;
        float factor;
    };
    // A positive amount a gives the ratio 1 + a and a negative one gives 1 / (1 - a): 2 gives 3,
    // and -2 gives 1/3. The size of a step depends on where it leads as well as where it starts:
    // from 1.0 a step up goes a whole step to 2.0, while a step down goes half a step to 0.5.
    const Row rows[] = {{0.0f, 1, 0.5f, 1.5f},   {0.5f, 1, 1.0f, 2.0f},     {1.0f, 1, 2.0f, 3.0f},
                        {0.0f, -1, -0.5f, 1 / 1.5f}, {-0.5f, -1, -1.0f, 0.5f}, {-1.0f, -1, -2.0f, 1 / 3.0f},
                        {2.0f, -1, 1.0f, 2.0f},  {1.0f, -1, 0.5f, 1.5f},    {-1.0f, 1, -0.5f, 1 / 1.5f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "from " << row.from << " by " << row.step);
        // A fresh state for each row, so that the mode and the preview flag checked below must
        // have been set by the step itself.
        HarmonicTransfer = HarmonicTransferState{};
        HarmonicTransfer.amount = row.from;
        HarmonicTransferStepAmount(row.step);
        EXPECT_FLOAT_EQ(HarmonicTransfer.amount, row.amount) << "the amount stepped wrongly";
        EXPECT_FLOAT_EQ(HarmonicTransferFactor(), row.factor) << "the transfer ratio is wrong";
        EXPECT_EQ(HarmonicTransfer.mode, kTransferPitched) << "stepping did not enter the pitched transfer";
        // The preview belongs to upward transfers: landing on 0.5 switches it on, landing on -0.5
        // leaves it off.
        EXPECT_EQ(HarmonicTransfer.preview, row.amount > 0.0f ? 1 : 0) << "the preview flag is wrong";
    }
    HarmonicTransfer = HarmonicTransferState{};
    EXPECT_FLOAT_EQ(HarmonicTransferFactor(), 1.0f) << "no amount must give a ratio of 1";
}

TEST_F(HarmonicTransferTest, ModesStartWithNoAmountAndAFailedSnapshotResetsTheStep) {
    // Leftovers of an earlier run, which entering a mode has to clear.
    HarmonicTransfer.amount = 2.0f;
    HarmonicTransfer.undoStored = 1;
    HarmonicTransfer.lastStep = 0.5f;
    HarmonicTransferSetMode(1);
    EXPECT_EQ(HarmonicTransfer.mode, kTransferPitched);
    EXPECT_EQ(HarmonicTransfer.amount, 0.0f) << "a new mode kept the old amount";
    EXPECT_EQ(HarmonicTransfer.undoStored, 0) << "entering a mode kept the old run's undo mark";
    EXPECT_EQ(HarmonicTransfer.lastStep, 0.0f) << "entering a mode kept the last step";
    EXPECT_EQ(gTransferCalls.snapshots, 1) << "entering the pitched transfer did not retake the snapshot";

    // The sign of the argument picks the mode: positive for pitched, negative for unpitched. Zero
    // leaves the mode just set in place.
    HarmonicTransferSetMode(-1);
    EXPECT_EQ(HarmonicTransfer.mode, kTransferUnpitched);
    HarmonicTransferSetMode(0);
    EXPECT_EQ(HarmonicTransfer.mode, kTransferUnpitched) << "mode 0 must change nothing";

    // The transfer is still in the unpitched mode here, so the step must both end it and put the
    // amount back to 0 when the snapshot cannot be taken.
    gTransferCalls.snapshotFails = true;
    HarmonicTransferStepAmount(1);
    EXPECT_EQ(HarmonicTransfer.mode, kTransferNone) << "a failed snapshot left the transfer on";
    EXPECT_EQ(HarmonicTransfer.amount, 0.0f) << "a failed snapshot kept the amount";

    gTransferCalls.snapshotFails = false;
    // With the snapshot working again this step starts a new transfer, so that the ended mode
    // checked below comes from step 64 and not from the earlier failure.
    HarmonicTransferStepAmount(1);
    EditMode = kEditModeUnpitched;
    // In the unpitched edit mode 64 is a request to end the transfer, not a number of amount
    // steps.
    HarmonicTransferStepAmount(64);
    EXPECT_EQ(HarmonicTransfer.mode, kTransferNone) << "step 64 in the unpitched edit mode did not end the transfer";
}

TEST_F(HarmonicTransferTest, EndingTakesTheRunBackOnlyWhenCancelled) {
    struct Row {
        bool cancel;
        uint8_t undoStored;
        int undos;
    };
    // The undo runs only when both conditions hold. A run that is confirmed keeps its result even
    // though an undo step is stored, and a cancelled run that stored nothing must not undo, since
    // that would take back some earlier edit instead.
    const Row rows[] = {{true, 1, 1}, {false, 1, 0}, {true, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "cancel " << row.cancel << ", undo stored " << int(row.undoStored));
        gTransferCalls = ServiceCalls{};
        // Filled by position, with the mode, the amount and the undo mark first; reordering the
        // members of the state would change what these rows test.
        HarmonicTransfer = HarmonicTransferState{kTransferPitched, 1.0f, row.undoStored, 1, 1, 0.0f};
        HarmonicTransferEnd(row.cancel);
        EXPECT_EQ(HarmonicTransfer.mode, kTransferNone) << "the transfer did not end";
        EXPECT_EQ(HarmonicTransfer.amount, 0.0f) << "the amount outlived the transfer";
        EXPECT_EQ(HarmonicTransfer.undoStored, 0) << "the undo mark outlived the transfer";
        EXPECT_EQ(gTransferCalls.undos, row.undos) << "the run was taken back wrongly";
        EXPECT_EQ(gTransferCalls.snapshots, 1) << "the drag snapshot was not retaken";
    }
    gTransferCalls = ServiceCalls{};
    // The last row left the mode at kTransferNone, so this call has no run to end. Even with
    // cancel set it must call neither service, and the sum of the two counters shows either one.
    HarmonicTransferEnd(true);
    EXPECT_EQ(gTransferCalls.snapshots + gTransferCalls.undos, 0) << "ending with no transfer did something";
}

TEST_F(HarmonicTransferTest, PitchesMatchWithinSixHertzOrASemitoneAbove) {
    struct Row {
        float d;
        float f;
        bool matches;
    };
    // The larger of the two limits applies, and d must not be negative. At 50 Hz a semitone is
    // only about 3 Hz, so the 6 Hz limit decides and 6.0 itself is already out. At 1000 Hz the
    // limit lies between 57.7 and 57.8 Hz, slightly under the 59.5 Hz of an exact equal-tempered
    // semitone; ln 2 / 12 of the frequency, 57.76 Hz, falls in that gap.
    const Row rows[] = {{0.0f, 50.0f, true},    {5.9f, 50.0f, true},    {6.0f, 50.0f, false},
                        {-0.1f, 50.0f, false},  {57.7f, 1000.0f, true}, {57.8f, 1000.0f, false}};
    for (const Row& row : rows) {
        EXPECT_EQ(TransferPitchMatches(row.d, row.f), row.matches) << row.d << " Hz from " << row.f << " Hz";
    }
}

TEST_F(HarmonicTransferTest, TheWindowReachesThirtySecondsBackAndToTheNotesEnd) {
    // The window is a range of indexes, not a list of overlapping notes: note 2 lies within it
    // although it ended before note 3 began, so a caller still has to test each note for overlap.
    // Note 0 sounds until 45 s but is left out, because it starts more than 30 s before the note.
    AddTrackWith({{.start = 9.0f, .end = 45.0f},       // starts 31 s before: the walk back stops here
                  {.start = 10.5f, .end = 40.5f},      // within 30 s and still sounding: the first
                  {.start = 39.0f, .end = 39.9f},      // ended before the note
                  {.start = 40.0f, .end = 41.0f},      // the note
                  {.start = 40.5f, .end = 41.5f},      // starts inside it: the last
                  {.start = 41.0f, .end = 42.0f}});    // starts at its end
    // 99 is no index of this track, so a result that was never written would fail the checks.
    uint32_t lo = 99;
    uint32_t hi = 99;
    NoteTransferWindow(3, &lo, &hi);
    EXPECT_EQ(lo, 1u) << "the window's first note is wrong";
    EXPECT_EQ(hi, 4u) << "the window's last note is wrong";
}

TEST_F(HarmonicTransferTest, PartnersAndDuplicatesLieAtTheTransferRatio) {
    // A 220 Hz note, an octave-above partner over its first half, one over its second half, and a note
    // a little too high to count.
    AddTrackWith({{.start = 0.1f, .end = 0.3f, .frames = 20, .fundamental = 220.0f},
                  {.start = 0.1f, .end = 0.2f, .frames = 10, .fundamental = 440.0f},
                  {.start = 0.2f, .end = 0.3f, .frames = 10, .fundamental = 445.0f},
                  {.start = 0.2f, .end = 0.3f, .frames = 10, .fundamental = 470.0f}});
    HarmonicTransfer.amount = 1.0f;
    uint32_t lo = 0;
    uint32_t hi = 0;
    NoteTransferWindow(0, &lo, &hi);
    struct Row {
        int32_t frame;
        uint32_t partner;
    };
    // The frame passed in is counted on the track, while the partner frame returned is counted
    // from the partner's own start. Track frame 12 is frame 2 of note 1, which starts at frame 10;
    // track frame 25 is frame 5 of note 2, which starts at frame 20.
    const Row rows[] = {{12, 1}, {25, 2}};
    for (const Row& row : rows) {
        uint32_t partner = 99;
        int32_t partnerFrame = -1;
        EXPECT_NE(FindTransferPartner(0, row.frame, lo, hi, &partner, &partnerFrame), nullptr)
            << "no partner at frame " << row.frame;
        EXPECT_EQ(partner, row.partner) << "the wrong partner at frame " << row.frame;
        EXPECT_EQ(partnerFrame, row.frame - (row.partner == 1 ? 10 : 20)) << "partner frame wrong";
    }
    // Note 1 covers frames 10 to 19 and note 2 covers 20 to 29. No single partner spans the note,
    // so the search has to be made anew for each frame.
    EXPECT_TRUE(NoteHasPartnerEveryFrame(0)) << "the two halves together do not cover the note";

    // The collecting function is not told the size of the array, so the array is given the full
    // kMaxTransferDuplicates entries.
    uint32_t duplicates[kMaxTransferDuplicates];
    ASSERT_EQ(CollectTransferDuplicates(0, duplicates), 2u) << "the 470 Hz note must not count";
    EXPECT_EQ(duplicates[0], 1u);
    EXPECT_EQ(duplicates[1], 2u);

    HarmonicTransfer.amount = 2.0f;  // a twelfth above: nothing there
    EXPECT_FALSE(NoteHasPartnerEveryFrame(0)) << "a partner was found at the wrong ratio";
    EXPECT_EQ(CollectTransferDuplicates(0, duplicates), 0u) << "duplicates were found at the wrong ratio";
}

namespace {

// A six-harmonic body of four frames at 220 Hz with recognisable samples; frame 1's formant is 300 Hz.
BodyPtr SixHarmonics() {
    BodyPtr body = MakeBody(4, {1, 1, 1, 1, 1, 1});
    FillTestSamples(body.get());
    // Moved off the fundamental, so that scaling a formant can be told apart from simply setting
    // it to the new fundamental.
    body->formant[1] = 300.0f;
    return body;
}

}  // namespace

TEST_F(HarmonicTransferTest, TransposingRenumbersTheHarmonicsThatStillFit) {
    struct Row {
        float amount;
        float fundamental;
        uint32_t harmonics;
        std::vector<int32_t> source;  // the old harmonic each new one holds, -1 for empty
    };
    // Going up by a whole ratio r, new harmonic m holds old harmonic (m + 1) * r - 1: for r = 2
    // these are 1, 3 and 5, and the old harmonics between them have no place in the new series.
    // Going down by half, old harmonic k moves to 2 * (k + 1) - 1, so six harmonics spread over
    // twelve and every other one is empty.
    const std::vector<Row> rows = {{1.0f, 440.0f, 3, {1, 3, 5}},
                                   {-1.0f, 110.0f, 12, {-1, 0, -1, 1, -1, 2, -1, 3, -1, 4, -1, 5}},
                                   {2.0f, 660.0f, 2, {2, 5}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "amount " << row.amount);
        HarmonicTransfer.amount = row.amount;
        // The body is changed in place, so each row needs a new one.
        BodyPtr body = SixHarmonics();
        DLNote note{};
        note.part.frequency = 220.0f;
        ASSERT_EQ(TransposeNoteForTransfer(&note, body.get(), false), 1) << "the transposed body was not made";
        EXPECT_FLOAT_EQ(note.part.frequency, row.fundamental) << "the note's frequency did not follow";
        // Pitch is counted in semitones with 220 Hz at 57, so 440 Hz gives 69 and 110 Hz gives 45.
        EXPECT_NEAR(note.part.pitch, 57.0f + 12.0f * std::log2(row.fundamental / 220.0f), 0.01f)
            << "the note's pitch did not follow";
        EXPECT_FLOAT_EQ(body->pitch[0], row.fundamental) << "the fundamental did not follow";
        EXPECT_FLOAT_EQ(body->formant[0], row.fundamental) << "a formant on the fundamental did not stay on it";
        EXPECT_FLOAT_EQ(body->formant[1], 300.0f * row.fundamental / 220.0f) << "the formant was not scaled";
        // Fatal, because the loop below uses the expected count to index the body's own arrays.
        ASSERT_EQ(body->harmonicCount, row.harmonics) << "wrong number of harmonics";
        for (uint32_t m = 0; m < row.harmonics; ++m) {
            const int32_t old = row.source[m];
            if (old < 0) {
                EXPECT_EQ(body->layerCounts[m], 0) << "harmonic " << m << " should be empty";
                // An empty harmonic has no layer whose samples could be read.
                continue;
            }
            ASSERT_EQ(body->layerCounts[m], 1) << "harmonic " << m << " lost its layer";
            for (int32_t t = 0; t < 4; ++t) {
                EXPECT_EQ(AmplitudeOf(body.get(), m, 0, t), TestAmplitude(old, 0, t))
                    << "harmonic " << m << " does not hold old harmonic " << old;
                EXPECT_EQ(PhaseOf(body.get(), m, 0, t), TestPhase(old, 0, t)) << "phase not carried";
            }
        }
    }

    HarmonicTransfer.amount = 1.0f;
    BodyPtr kept = SixHarmonics();
    DLNote note{};
    // With keepHarmonics set, the harmonics are neither renumbered nor dropped: harmonic 1 still
    // holds its own samples instead of moving to index 0.
    ASSERT_EQ(TransposeNoteForTransfer(&note, kept.get(), true), 1);
    EXPECT_EQ(kept->harmonicCount, 6) << "keepHarmonics rebuilt the harmonics";
    EXPECT_EQ(AmplitudeOf(kept.get(), 1, 0, 2), TestAmplitude(1, 0, 2)) << "keepHarmonics moved samples";
}

TEST_F(HarmonicTransferTest, ThePreviewLowersTheHarmonicsTheTransferWouldTake) {
    struct Row {
        float amount;
        uint8_t preview;
        int32_t flag;
        std::vector<uint32_t> lowered;
    };
    // At a whole ratio r the harmonics with (k + 1) divisible by r are lowered, the same ones the
    // transposing test expects to be carried over. A ratio of 1.5, a downward amount, a cleared
    // preview or a nonzero flag leaves every harmonic at its level.
    const std::vector<Row> rows = {{1.0f, 1, 0, {1, 3, 5}}, {2.0f, 1, 0, {2, 5}}, {0.5f, 1, 0, {}},
                                   {1.0f, 0, 0, {}},        {1.0f, 1, 1, {}},     {-1.0f, 1, 0, {}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "amount " << row.amount << ", preview " << int(row.preview)
                                        << ", flag " << row.flag);
        HarmonicTransfer.amount = row.amount;
        HarmonicTransfer.preview = row.preview;
        BodyPtr body = SixHarmonics();
        PreviewAttenuateTransferHarmonics(body.get(), row.flag);
        for (uint32_t k = 0; k < 6; ++k) {
            const bool lowered = std::find(row.lowered.begin(), row.lowered.end(), k) != row.lowered.end();
            // A lowered harmonic keeps a tenth of its amplitude; the tolerance of one unit leaves
            // room for rounding in the stored sample.
            const float expected = TestAmplitude(k, 0, 3) * (lowered ? 0.1f : 1.0f);
            EXPECT_NEAR(AmplitudeOf(body.get(), k, 0, 3), expected, 1.0f) << "harmonic " << k;
        }
    }
}


TEST_F(HarmonicTransferTest, AnApplyingPassMovesTheSharedHarmonicsTheAskedWay) {
    // A 220 Hz note and its octave-above partner over the same frames. The lower note's harmonics 2 and
    // 4 (indexes 1 and 3) are the upper note's harmonics 1 and 2 (indexes 0 and 1).
    struct Row {
        const char* what;
        float amount;
        uint32_t note;  // the note the pass runs on: 0 lower, 1 upper
        float value;
        int32_t direction;
        std::vector<uint16_t> lower;
        uint32_t notesLeft;
        float lowerShared;  // the lower note's harmonic index 1 afterwards (its index 3 alike)
        float upperShared;  // the upper note's harmonic index 0 afterwards (its index 1 alike)
    };
    // The direction means up or down in pitch, not to or from the note the pass runs on. So with
    // amount -1 on the upper note, direction 1 still moves the lower note's harmonics into the
    // upper one. The receiving harmonic gets the sum, 1000 + 500 = 1500, and the giving one drops
    // to 0. A note left with no harmonic that sounds is deleted, which is why two of the rows end
    // with one note.
    const std::vector<Row> rows = {
        {"all up from the lower note", 1.0f, 0, 1.2f, 1, {1000, 1000, 1000, 1000}, 2, 0.0f, 1500.0f},
        {"all down into the lower note, the emptied partner goes", 1.0f, 0, -0.2f, -1, {1000, 1000, 1000, 1000},
         1, 1500.0f, 0.0f},
        {"all up from the lower partner, which keeps its own harmonics", -1.0f, 1, 1.2f, 1,
         {1000, 1000, 1000, 1000}, 2, 0.0f, 1500.0f},
        {"all up from a lower partner with nothing else: it goes", -1.0f, 1, 1.2f, 1, {0, 1000, 0, 1000}, 1, 0.0f,
         1500.0f},
        {"no frame stands out of the envelope: the upward direction takes everything", 1.0f, 0, 1.0f, 1,
         {1000, 1000, 1000, 1000}, 2, 0.0f, 1500.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A pass changes levels and may delete a note, so each row builds its track again from
        // nothing.
        ResetSets();
        ResetTable();
        AddTrackWith({{.start = 0.1f, .end = 0.2f, .frames = 10, .fundamental = 220.0f},
                      {.start = 0.1f, .end = 0.2f, .frames = 10, .fundamental = 440.0f}});
        SetHarmonics(&NoteAt(DLCurrentTrack, 0), row.lower);
        SetHarmonics(&NoteAt(DLCurrentTrack, 1), {500, 500});
        HarmonicTransfer = HarmonicTransferState{kTransferPitched, row.amount, 0, 0, 0, 0.0f};
        // The pass takes the value by pointer and the row is const, so it gets a copy of its own.
        float value = row.value;
        TransferNoteHarmonics(row.note, &value, false, row.direction);

        const DLNoteList& list = DLTracks[DLCurrentTrack].noteLists[0];
        ASSERT_EQ(list.count, row.notesLeft) << "the wrong notes are left";
        for (int32_t t = 0; t < 10; ++t) {
            // When one note is left, only the survivor can be checked. It is the one whose
            // expected shared level is above 0, so the deleted note's expectations are skipped.
            if (row.notesLeft == 2 || row.lowerShared > 0.0f) {
                EXPECT_EQ(HarmonicLevel(list.notes[0], 1, t), row.lowerShared) << "frame " << t;
                EXPECT_EQ(HarmonicLevel(list.notes[0], 3, t), row.lowerShared) << "frame " << t;
            }
            if (row.notesLeft == 2 || row.upperShared > 0.0f) {
                // Taken from the end of the list, because the upper note moves to index 0 once the
                // lower one is deleted.
                const DLNote& upper = list.notes[list.count - 1];
                EXPECT_EQ(HarmonicLevel(upper, 0, t), row.upperShared) << "frame " << t;
                EXPECT_EQ(HarmonicLevel(upper, 1, t), row.upperShared) << "frame " << t;
            }
        }
        // Index 0 of the lower note is at 220 Hz, below the upper note's whole series. It has no
        // counterpart there and must stay at 1000.
        if (row.notesLeft == 2 && row.lower[0] != 0) {
            EXPECT_EQ(HarmonicLevel(list.notes[0], 0, 5), 1000.0f) << "the lower note's own harmonic moved";
        }
    }
}

TEST_F(HarmonicTransferTest, DuplicatesAreLengthenedToCoverTheNote) {
    // A 220 Hz note over frames 10..29 whose octave-above duplicate covers only frames 15..19.
    AddTrackWith({{.start = 0.1f, .end = 0.3f, .frames = 20, .fundamental = 220.0f},
                  {.start = 0.15f, .end = 0.2f, .frames = 5, .fundamental = 440.0f}});
    // Frame 2 lies before the duplicate's old start, so its pitch has to be made up from the
    // note's. The odd value shows that it is taken from that very frame and not from the note's
    // nominal frequency.
    NoteAt(DLCurrentTrack, 0).part.body->pitch[2] = 230.0f;  // the duplicate's new frames follow this
    HarmonicTransfer.amount = 1.0f;
    EXPECT_EQ(CoverNoteWithPartners(0), 1) << "the duplicate was not found";
    const DLNote& dup = NoteAt(DLCurrentTrack, 1);
    EXPECT_NEAR(dup.placementStart, 0.1f, 0.001f) << "the duplicate was not lengthened to the note's start";
    EXPECT_NEAR(dup.placementEnd, 0.3f, 0.001f) << "the duplicate was not lengthened to the note's end";
    const DLNoteData* body = dup.part.body;
    ASSERT_EQ(NoteDataFrameCount(body), 20) << "the duplicate does not cover the note's frames";
    // Five frames are added in front and ten at the end, so both notes now start on the same frame
    // and frame numbers correspond. Frame 2 gets 2 * 230 = 460 Hz.
    EXPECT_FLOAT_EQ(body->pitch[2], 460.0f) << "a new frame does not follow the note's fundamental";
    EXPECT_FLOAT_EQ(body->pitch[19], 440.0f) << "an appended frame does not follow the note's fundamental";
    // Index h stands for multiple h + 1 of the frame's fundamental: 2 * 460 = 920 here, and 3 *
    // 440 = 1320 for the appended frame.
    EXPECT_FLOAT_EQ(body->harmonics[1]->frequency[2], 920.0f) << "a new frame's harmonic is off the model";
    EXPECT_FLOAT_EQ(body->harmonics[2]->frequency[19], 1320.0f) << "an appended frame's harmonic is off the model";

    HarmonicTransfer.amount = 2.0f;
    // Ratio 3 asks for 660 Hz and the duplicate is at 440 Hz, so there is nothing to lengthen and
    // the result is 0.
    EXPECT_EQ(CoverNoteWithPartners(0), 0) << "a note without duplicates at the ratio was covered";
}
