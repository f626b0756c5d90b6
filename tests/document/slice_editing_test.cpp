// Removing and inserting whole frames of a note's body with its times following, slice silencing,
// masks, reversing, trimming silent ends and cropping a copy to a set.
#include <gtest/gtest.h>

#include <cmath>

#include "document/selection/edit_lock.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/slice_editing.h"
#include "split_fixture.h"

namespace {

// Edits short notes whose samples differ from frame to frame, so a test can tell which old frame
// ended up where. A test builds a track through the split fixture, calls an edit on one note, then
// reads back the frame count, the times and the samples, which have to agree with each other.
// Times are given in seconds and turned into frames by the 0.01 s step, so small float errors are
// allowed for in times but not in moved samples. The edit lock is taken once the base fixture is
// ready and given back before it is torn down.
constexpr float kSliceTol = 1e-4f;

// The slice edits run with the edit lock held, as their callers hold it.
class SliceEditing : public SplitFixture {
protected:
    void SetUp() override {
        SplitFixture::SetUp();
        EditLock();
    }
    void TearDown() override {
        // Released first, the reverse of the order in SetUp, so the base fixture tears down
        // without the lock held.
        EditUnlock();
        SplitFixture::TearDown();
    }
};

// One frame edit of a 10-frame note spanning 0.0-0.1 s at 0.01 s per frame.
struct FrameRow {
    const char* name;
    bool insert;
    bool edge;      // at end (removal) or at start (insertion)
    // Seconds from the start of the note; the rows that edit the end or the start by the edge flag
    // leave it at 0.
    float offset;
    float amount;
    // The number of frames removed or added. For an insertion past the end it also counts the
    // frames that fill the gap: 0.15 s is five frames beyond the end, plus two asked for, gives 7.
    int32_t result;
    int32_t frames;
    float start;
    float end;
    float sourceStart;
    float sourceEnd;
    int32_t probeFrame;     // a frame whose amplitude is checked afterwards, -1 = none
    int32_t probeSource;    // the old frame it must hold, -1 = silent
};

TEST_F(SliceEditing, FrameRemovalAndInsertionMoveTimesAndSamples) {
    // Amounts are rounded to whole frames, so 0.004 s is 0.4 frame and becomes 0. At an offset of
    // 0.09 s one frame is left, so asking for five removes none instead of what remains. Inserting
    // two frames at 0.05 s makes frames 5 and 6 new and moves old frame 5 to 7.
    const FrameRow rows[] = {
        {"less than half a frame removes nothing", false, false, 0.0f, 0.004f, 0, 10, 0.0f, 0.1f, 0.0f, 0.1f, 0, 0},
        {"three frames off the end", false, true, 0.0f, 0.03f, 3, 7, 0.0f, 0.07f, 0.0f, 0.07f, 6, 6},
        {"two frames off the start", false, false, 0.0f, 0.02f, 2, 8, 0.02f, 0.1f, 0.02f, 0.1f, 0, 2},
        {"two frames from the middle", false, false, 0.05f, 0.02f, 2, 8, 0.0f, 0.08f, 0.0f, 0.08f, 5, 7},
        {"more than follow the offset", false, false, 0.09f, 0.05f, 0, 10, 0.0f, 0.1f, 0.0f, 0.1f, 9, 9},
        {"three frames in at the start", true, true, 0.0f, 0.03f, 3, 13, -0.03f, 0.1f, -0.03f, 0.1f, 3, 0},
        {"two frames in the middle", true, false, 0.05f, 0.02f, 2, 12, 0.0f, 0.12f, 0.0f, 0.12f, 7, 5},
        {"five frames past the end", true, false, 0.15f, 0.02f, 7, 17, 0.0f, 0.17f, 0.0f, 0.17f, 12, -1},
    };
    for (const FrameRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a fresh table, so the edits of one row cannot shift the times or
        // frames that the next expects.
        ResetTable();
        const int32_t track = AddFilledTrack({{0.0f, 0.1f}});
        DLNote* note = &NoteAt(track, 0);
        const int32_t result = row.insert ? NoteInsertFrames(note, row.edge, track, row.offset, row.amount, 0.0f)
                                          : NoteRemoveFrames(note, row.edge, track, row.offset, row.amount);
        EXPECT_EQ(result, row.result) << "wrong number of frames reported";
        EXPECT_EQ(Frames(track, 0), row.frames) << "the body has the wrong number of frames";
        EXPECT_NEAR(note->start, row.start, kSliceTol) << "start";
        EXPECT_NEAR(note->end, row.end, kSliceTol) << "end";
        // The note keeps its times in several fields, and an edit has to move all of them together
        // or they would disagree about where the note lies.
        EXPECT_NEAR(note->placementStart, row.start, kSliceTol) << "the placement did not follow the start";
        EXPECT_NEAR(note->placementEnd, row.end, kSliceTol) << "the placement did not follow the end";
        EXPECT_NEAR(note->sortedEnd, row.end, kSliceTol) << "the sorted end did not follow";
        EXPECT_NEAR(note->sourceStart, row.sourceStart, kSliceTol) << "source start";
        EXPECT_NEAR(note->sourceEnd, row.sourceEnd, kSliceTol) << "source end";
        if (row.probeFrame >= 0) {
            const float expected = row.probeSource < 0 ? 0.0f : TestAmplitude(1, 0, row.probeSource);
            // Compared exactly, because whole frames are moved and no sample is recalculated.
            EXPECT_EQ(Amp(track, 0, 1, row.probeFrame), expected) << "samples did not move with the frames";
        }
        EXPECT_TRUE(NoteDataLayoutIsValid(note->part.body)) << "the edited body's layout is broken";
    }
}

TEST_F(SliceEditing, InsertedFramesContinueFundamentalAndPhases) {
    const int32_t track = AddFilledTrack({{0.0f, 0.1f}}, 2, 25.0f);
    DLNote* note = &NoteAt(track, 0);
    ASSERT_EQ(NoteInsertFrames(note, false, track, 0.1f, 0.03f, 0.0f), 3) << "three frames at the end refused";
    // Fetched after the insertion, since growing the frames may give the note a different body.
    const DLNoteData* body = note->part.body;
    const double advance = kTwoPi * 25.0 * 0.01;  // a quarter turn per frame at 25 Hz
    // Frames 0 to 9 are the old ones, so the new frames are 10 to 12.
    for (int32_t j = 10; j < 13; ++j) {
        SCOPED_TRACE(j);
        EXPECT_FLOAT_EQ(body->pitch[j], 25.0f) << "new frames do not carry the last fundamental";
        EXPECT_FLOAT_EQ(body->harmonics[1]->frequency[j], 50.0f) << "the second harmonic is not at 2 f0";
        EXPECT_EQ(body->harmonics[0]->amplitude[j], 0) << "new frames are not silent";
        double a = 0.0;
        double b = 0.0;
        DLUnpackPhasePair(body->harmonics[0]->phase[j], &a, &b);
        // Expects one, two and three quarter turns after frame 9, wrapped into range. The phases
        // are stored packed as a pair, so the tolerance allows for what packing rounds off.
        EXPECT_NEAR(a, WrapPhase(advance * (j - 9)), 2e-4) << "the phase does not continue from the frame before";
        EXPECT_NEAR(b, a, 2e-4) << "the two channel phases drifted apart";
    }
}

TEST_F(SliceEditing, AnInsertionThatCannotGrowTheBodyLeavesTheNoteAsItWas) {
    const int32_t track = AddFilledTrack({{0.0f, 0.1f}});
    DLNote* note = &NoteAt(track, 0);
    // Copies the record with its body pointer, not the body itself, so the later comparison of
    // pointers shows whether the body was replaced.
    const DLNote before = *note;
    // Far more frames than a body can hold: the body cannot be grown.
    EXPECT_EQ(NoteInsertFrames(note, true, track, 0.0f, 3.0e7f, 0.0f), -1) << "an impossible insertion was not refused";
    EXPECT_EQ(note->start, before.start) << "a refused insertion moved the start";
    EXPECT_EQ(note->sourceStart, before.sourceStart) << "a refused insertion moved the source start";
    EXPECT_EQ(note->placementStart, before.placementStart) << "a refused insertion moved the placement";
    EXPECT_EQ(note->part.body, before.part.body) << "a refused insertion replaced the body";
    EXPECT_EQ(Frames(track, 0), 10) << "a refused insertion changed the frames";
    EXPECT_EQ(Amp(track, 0, 1, 3), TestAmplitude(1, 0, 3)) << "a refused insertion changed the samples";
}

TEST_F(SliceEditing, SlicesAreSilencedByMaskAndMasksAreChecked) {
    const int32_t track = AddFilledTrack({{0.0f, 0.1f}});
    DLNote* note = &NoteAt(track, 0);
    // One byte for each of the three harmonics; a nonzero byte includes that harmonic.
    const uint8_t mask[3] = {1, 0, 1};
    EXPECT_TRUE(HarmonicMaskCoversAll(note, nullptr, track)) << "no mask should cover every harmonic";
    EXPECT_FALSE(HarmonicMaskCoversAll(note, mask, track)) << "a mask with a zero byte covers all";
    // The arguments are a first slice and a count, so 2 and 3 mean slices 2, 3 and 4.
    SliceRangeSilence(note, 2, 3, mask, track);
    for (int32_t t = 0; t < 10; ++t) {
        SCOPED_TRACE(t);
        const bool inRange = t >= 2 && t < 5;
        EXPECT_EQ(Amp(track, 0, 0, t) == 0.0f, inRange) << "harmonic 0 silenced outside the slices";
        EXPECT_NE(Amp(track, 0, 1, t), 0.0f) << "an unmasked harmonic was silenced";
    }
    EXPECT_EQ(Frames(track, 0), 10) << "silencing changed the frame count";
}

TEST_F(SliceEditing, ReversingTwiceRestoresTheAmplitudes) {
    const int32_t track = AddFilledTrack({{0.0f, 0.1f}});
    // Five slices from 2 cover 2 to 6: 2 swaps with 6, 3 with 5, and 4 is the middle.
    NoteReverseSlices(0, 2, 5, nullptr, track);
    EXPECT_EQ(Amp(track, 0, 1, 2), TestAmplitude(1, 0, 6)) << "slice 2 should hold old slice 6";
    EXPECT_EQ(Amp(track, 0, 1, 4), TestAmplitude(1, 0, 4)) << "the middle slice should stay";
    EXPECT_EQ(Amp(track, 0, 1, 8), TestAmplitude(1, 0, 8)) << "a slice outside the run moved";
    NoteReverseSlices(0, 2, 5, nullptr, track);
    for (int32_t t = 0; t < 10; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(Amp(track, 0, 2, t), TestAmplitude(2, 0, t)) << "reversing twice did not restore the note";
    }
}

TEST_F(SliceEditing, SilentEndsAreTrimmedAndCopiesCroppedToTheSet) {
    const int32_t track = AddFilledTrack({{0.0f, 0.1f}, {0.0f, 0.1f}});
    DLNote* note = &NoteAt(track, 0);
    SliceRangeSilence(note, 0, 2, nullptr, track);
    SliceRangeSilence(note, 8, 2, nullptr, track);
    // Two frames go from each end, but the answer is 2 and not the total of 4, because it reports
    // one end's removal.
    EXPECT_EQ(NoteTrimSilentEnds(note, track), 2) << "the leading silent frames were not removed last";
    EXPECT_EQ(Frames(track, 0), 6) << "the silent ends were not trimmed";
    EXPECT_NEAR(note->start, 0.02f, kSliceTol) << "the note did not start later";
    EXPECT_NEAR(note->end, 0.08f, kSliceTol) << "the note did not end earlier";

    NoteSet* set = SetOf(track, {1});
    set->start = 0.02f;
    set->end = 0.07f;
    EXPECT_TRUE(NoteCropToSet(&NoteAt(track, 1), set, track)) << "cropping removed nothing";
    // 0.02 to 0.07 s covers old frames 2 to 6, which makes five frames, with old frame 2 first.
    EXPECT_EQ(Frames(track, 1), 5) << "the copy was not cropped to the set's range";
    EXPECT_NEAR(NoteAt(track, 1).start, 0.02f, kSliceTol) << "the cropped copy starts in the wrong place";
    EXPECT_EQ(Amp(track, 1, 0, 0), TestAmplitude(0, 0, 2)) << "the cropped copy begins with the wrong slice";
}

}  // namespace
