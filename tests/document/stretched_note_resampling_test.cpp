// Resampling note bodies after a stretch: a selected note placed over 2.6 times its body's length gets
// three times its frames with interpolated values and a time step a third as long, one at 1.4 times is
// left alone, as are percussion notes and notes marked to stay out of such passes; halving a track keeps
// every second frame of each pitched note that is not squeezed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/analysis/frame_ranges.h"
#include "document/notes/note_data.h"
#include "document/notes/note_set.h"
#include "support/note_image_stand_ins.h"
#include "track_fixture.h"

namespace {

// Clears of the note image cache seen by its hook during a test.

class StretchedNoteTest : public TrackTableFixture {
protected:
    // A failed ASSERT here makes gtest skip the test body but still call TearDown, which is why
    // TearDown tests the selection pointer again before writing through it.
    void SetUp() override {
        TrackTableFixture::SetUp();
        NoteSetsInit();
        ASSERT_NE(NoteSelectionSet, nullptr) << "the selection could not be made";
        // Emptied before and after each test, so that indexes chosen for one track table cannot
        // name notes of another.
        NoteSelectionSet->count = 0;
    }
    void TearDown() override {
        if (NoteSelectionSet != nullptr) NoteSelectionSet->count = 0;
        TrackTableFixture::TearDown();
    }

    static void Select(const std::vector<uint32_t>& notes) {
        // The grow runs first and the capacity is compared only when it does not return 1, so
        // lists passed in should stay within 64 notes. A failed ASSERT leaves only this helper,
        // not the calling test.
        ASSERT_TRUE(NoteSetGrow(NoteSelectionSet, 64) == 1 || NoteSelectionSet->capacity >= notes.size())
            << "the selection cannot hold the notes";
        for (size_t i = 0; i < notes.size(); ++i) NoteSelectionSet->indexes[i] = notes[i];
        NoteSelectionSet->count = static_cast<uint32_t>(notes.size());
    }

    // Gives the note's body a rising fundamental 200 + 10 j and first-harmonic amplitudes 1000 + 100 j.
    static void FillRamps(DLNoteData* body) {
        // On ten frames the fundamental runs from 200 to 290 and the amplitude from 1000 to 1900.
        // Straight ramps make interpolated values easy to work out, and equal pitch and frequency
        // let one expected number serve both.
        const int32_t frames = NoteDataFrameCount(body);
        for (int32_t j = 0; j < frames; ++j) {
            body->pitch[j] = 200.0f + 10.0f * static_cast<float>(j);
            body->harmonics[0]->amplitude[j] = static_cast<uint16_t>(1000 + 100 * j);
            body->harmonics[0]->frequency[j] = 200.0f + 10.0f * static_cast<float>(j);
        }
    }
};

}  // namespace

TEST_F(StretchedNoteTest, AStronglyStretchedNoteGetsThreeTimesItsFrames) {
    // Each body is ten frames of 0.01 s, 0.1 s in all, so the placed lengths give the ratios 2.6,
    // 1.4, 3 and 3. Length alone would not exempt the last two; the percussion mark and the flag
    // set below do.
    FixtureTrack table;
    table.notes = {FixtureNote{0.0f, 0.26f}, FixtureNote{1.0f, 1.14f}, FixtureNote{2.0f, 2.3f},
                   FixtureNote{3.0f, 3.3f}};
    table.notes[2].percussion = true;
    const int32_t track = AddTrack(table);
    for (uint32_t i : {0u, 1u, 3u}) FillRamps(NoteAt(track, i).part.body);
    NoteAt(track, 0).part.body->harmonics[0]->amplitude[5] = 0;  // a silent frame is not faded into
    NoteAt(track, 3).part.body->flags |= kNoteDataNoJoin;
    Select({0, 1, 2, 3});
    // Must exist before the pass runs, or the discards it is asked about at the end would go
    // unrecorded.
    StandInNoteImages images;

    SelectionUpsampleStretchedNotes();

    // Looked up after the pass, so the checks read the note's current body even if the old one was
    // replaced.
    const DLNote& stretched = NoteAt(track, 0);
    const DLNoteData* body = stretched.part.body;
    ASSERT_EQ(NoteDataFrameCount(body), 30) << "a note at 2.6 times its length must get k = 3 times its frames";
    EXPECT_TRUE(NoteDataLayoutIsValid(body)) << "the resampled body's layout is broken";
    EXPECT_NEAR(body->timeStep, 0.01f / 3.0f, 1e-7) << "the time step must be divided by k";
    EXPECT_NEAR(stretched.sourceEnd, 0.78f, 1e-5) << "the source span must grow by k";
    // Old frame 9 has no successor to interpolate towards, so the loop ends at old frame 8. New
    // frame 3j + i lies i/3 of the way from old frame j to the next: new frame 7 is j = 2, i = 1,
    // giving 220 + 3.33 = 223.33.
    for (int32_t j = 0; j < 9; ++j) {
        for (int32_t i = 0; i < 3; ++i) {
            const float expected = 200.0f + 10.0f * static_cast<float>(j) + 10.0f * static_cast<float>(i) / 3.0f;
            ASSERT_NEAR(body->pitch[3 * j + i], expected, 1e-3) << "wrong fundamental at new frame " << 3 * j + i;
            ASSERT_NEAR(FrequencyOf(body, 0, 0, 3 * j + i), expected, 1e-3) << "wrong frequency at " << 3 * j + i;
        }
    }
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(body->pitch[27 + i], 290.0f) << "the last old frame must be repeated";
        // Old frame 4 (1000 + 400) fills new frames 12 to 14 unchanged because old frame 5 was
        // silenced; plain interpolation would give 1400, 933 and 467.
        EXPECT_EQ(AmplitudeOf(body, 0, 0, 12 + i), 1400) << "frames before a silent one must not fade into it";
    }
    EXPECT_EQ(AmplitudeOf(body, 0, 0, 1), 1033) << "amplitudes must be interpolated and rounded";
    EXPECT_EQ(PhaseOf(body, 0, 0, 0), 0u) << "the phases must be rebuilt from 0";

    EXPECT_EQ(NoteDataFrameCount(NoteAt(track, 1).part.body), 10) << "a note at 1.4 times must be left alone";
    EXPECT_EQ(NoteDataFrameCount(NoteAt(track, 2).part.body), 10) << "a percussion note must be left alone";
    EXPECT_EQ(NoteDataFrameCount(NoteAt(track, 3).part.body), 10) << "a note kept out of such passes was resampled";
    EXPECT_TRUE(images.AllDropped()) << "the note images were not discarded";
}

TEST_F(StretchedNoteTest, NothingSelectedChangesNothing) {
    FixtureTrack table;
    // This is the 2.6 ratio that gets resampled when selected, so only the empty selection left by
    // SetUp can account for an unchanged body.
    table.notes = {FixtureNote{0.0f, 0.26f}};
    const int32_t track = AddTrack(table);
    StandInNoteImages images;
    SelectionUpsampleStretchedNotes();
    EXPECT_EQ(NoteDataFrameCount(NoteAt(track, 0).part.body), 10) << "an unselected note was resampled";
    EXPECT_TRUE(images.Dropped().empty()) << "the images were discarded though nothing changed";
}

TEST_F(StretchedNoteTest, HalvingKeepsEverySecondFrame) {
    FixtureTrack table;
    table.notes = {FixtureNote{0.0f, 0.1f}, FixtureNote{1.0f, 1.05f}, FixtureNote{2.0f, 2.1f}};
    table.notes[2].percussion = true;
    const int32_t track = AddTrack(table);
    // The order matters: the ramps overwrite harmonic 0's amplitudes and frequencies, while the
    // higher harmonics keep the test samples that TestPhase and TestPan can reproduce later.
    for (uint32_t i = 0; i < 3; ++i) FillTestSamples(NoteAt(track, i).part.body);
    for (uint32_t i = 0; i < 2; ++i) FillRamps(NoteAt(track, i).part.body);
    // Copied by value before the halving, because the body itself no longer holds the ten old
    // frames afterwards.
    std::vector<std::vector<uint16_t>> amplitudes;
    const DLNoteData* before = NoteAt(track, 0).part.body;
    for (uint32_t k = 0; k < before->harmonicCount; ++k) {
        std::vector<uint16_t> row;
        for (int32_t t = 0; t < 10; ++t) row.push_back(AmplitudeOf(before, k, 0, t));
        amplitudes.push_back(row);
    }

    TrackHalveNoteBodies(track);

    const DLNote& halved = NoteAt(track, 0);
    const DLNoteData* body = halved.part.body;
    ASSERT_EQ(NoteDataFrameCount(body), 5) << "ten frames must become five";
    EXPECT_NEAR(halved.sourceEnd, 0.05f, 1e-6) << "the source span must be halved";
    for (int32_t j = 0; j < 5; ++j) {
        // New frame j is old frame 2j, so the ramp's step doubles: new frame 3 is old frame 6, 200
        // + 60 = 260.
        EXPECT_FLOAT_EQ(body->pitch[j], 200.0f + 20.0f * static_cast<float>(j)) << "wrong fundamental at " << j;
        for (uint32_t k = 0; k < body->harmonicCount; ++k) {
            EXPECT_EQ(AmplitudeOf(body, k, 0, j), amplitudes[k][2 * j]) << "harmonic " << k << " frame " << j;
            if (k > 0) {
                EXPECT_EQ(PhaseOf(body, k, 0, j), TestPhase(k, 0, 2 * j)) << "harmonic " << k << " phase at " << j;
                EXPECT_EQ(PanOf(body, k, 0, j), TestPan(k, 0, 2 * j)) << "harmonic " << k << " pan at " << j;
            }
        }
    }
    // This note is placed over 0.05 s against a 0.1 s body.
    EXPECT_EQ(NoteDataFrameCount(NoteAt(track, 1).part.body), 10) << "a squeezed note (ratio 0.5) must stay";
    EXPECT_EQ(NoteDataFrameCount(NoteAt(track, 2).part.body), 10) << "a percussion note must stay";
}
