// Measurements of a note body over a range of its frames: a time as a frame count, the weighted mean
// pitch or layer frequency, the mean summed amplitude and the mean pan, with the "frame not given"
// conventions and the multi-edit copy.
#include <gtest/gtest.h>

#include <cstdint>

#include "document/notes/body_measurements.h"
#include "document/selection/script_note_edits.h"
#include "fep_owned_track_fixture.h"

namespace {

// Measures a four-frame note body whose pitch, amplitude and pan samples the tests set by hand, so
// the expected means can be worked out on paper. SetUp adds a track with one note and swaps in a
// body from MakeBody, whose amplitudes start at zero. Start and end frames are both included in a
// range, and -1 leaves one out. A mask picks harmonics, and a layer index narrows a masked
// harmonic to one layer.
class BodyRangeMeasurement : public FepOwnedTrackFixture {
protected:
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        FixtureTrack table;
        table.notes = {FixtureNote{0.0f, 0.04f}};
        track = AddTrack(table, true);
        ASSERT_GE(track, 0);
        // 4 frames, two harmonics of 2 and 1 layers.
        BodyPtr old(NoteAt(track, 0).part.body);
        // The note holds its body by raw pointer: the former one is destroyed with old when SetUp
        // ends, and release() keeps the new one from being destroyed too.
        NoteAt(track, 0).part.body = MakeBody(4, {2, 1}).release();
    }
    DLNoteData* Body() { return NoteAt(track, 0).part.body; }
    // Layers lie one after another, four frames each, so the literal 4 must match the frame count
    // given to MakeBody.
    void SetAmp(uint32_t k, uint32_t l, int32_t t, uint16_t v) { Body()->harmonics[k]->amplitude[l * 4 + t] = v; }
    int32_t track = -1;
};

// Masks are indexed by harmonic; entries not listed are 0 and leave their harmonic out.
uint8_t gFirstOnly[48] = {1};
uint8_t gSecondOnly[48] = {0, 1};
uint8_t gBoth[48] = {1, 1};

}  // namespace

TEST_F(BodyRangeMeasurement, TimeToFrameCountRoundsToTheNearestFrame) {
    EXPECT_EQ(TimeToFrameCount(&NoteAt(track, 0), -1, 0.0996f), 10u) << "0.0996 s at 0.01 s a frame";
    EXPECT_EQ(TimeToFrameCount(&NoteAt(track, 0), -1, 0.0149f), 1u);
    EXPECT_EQ(TimeToFrameCount(&NoteAt(track, 0), 7, 1.0f), 0u) << "an invalid track gave a count";
}

TEST_F(BodyRangeMeasurement, PitchIsWeightedByTheTakenHarmonics) {
    const float pitches[4] = {100.0f, 200.0f, 0.0f, 400.0f};
    for (int32_t t = 0; t < 4; ++t) Body()->pitch[t] = pitches[t];
    const uint16_t firstAmps[4] = {10, 30, 50, 10};
    for (int32_t t = 0; t < 4; ++t) SetAmp(0, 0, t, firstAmps[t]);
    SetAmp(1, 0, 0, 90);  // harmonic 2 only weighs frame 0

    struct Row {
        const char* name;
        int32_t start;
        int32_t end;
        const uint8_t* mask;
        int32_t layer;
        float expected;
    };
    // A frame weighs the summed amplitude of the taken harmonics: 10 + 90 = 100, then 30, 50 and
    // 10. Frame 2 has pitch 0 and drops out of the divisor too, leaving 140 and a mean of about
    // 142.9.
    const Row rows[] = {
        {"whole note, every harmonic", -1, -1, nullptr, -1, (100.0f * 100 + 200.0f * 30 + 400.0f * 10) / 140},
        {"both harmonics over frames 1..3 (frame 2 has no pitch)", 1, 3, gBoth, -1, (200.0f * 30 + 400.0f * 10) / 40},
        {"start frame alone is one frame", 1, -1, nullptr, -1, 200.0f},
        {"end frame alone runs from the first frame", -1, 1, nullptr, -1, (100.0f * 100 + 200.0f * 30) / 130},
        {"only the silent-pitch frame", 2, 2, nullptr, -1, 0.0f},
        {"a layer without a mask", -1, -1, nullptr, 0, 0.0f},
        {"an empty range", 3, 1, nullptr, -1, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const float measured = HarmonicPitchAtFrame(&NoteAt(track, 0), false, row.start, row.end, row.mask, row.layer,
                                                    false);
        EXPECT_NEAR(measured, row.expected, 0.01f) << "the mean pitch was wrong";
    }
}

TEST_F(BodyRangeMeasurement, OneHarmonicAveragesItsLayerFrequencies) {
    for (int32_t t = 0; t < 4; ++t) {
        Body()->harmonics[0]->frequency[t] = 110.0f;
        Body()->harmonics[0]->frequency[4 + t] = 330.0f;
        SetAmp(0, 0, t, 3000);
        SetAmp(0, 1, t, 1000);
    }
    // With one harmonic masked the mean comes from its layer frequencies, not from the body's
    // pitch, which is still 220: weights of 3 to 1 give 165.
    EXPECT_NEAR(HarmonicPitchAtFrame(&NoteAt(track, 0), false, -1, -1, gFirstOnly, -1, false),
                (110.0f * 3 + 330.0f) / 4, 0.01f)
        << "the layers were not weighed by their amplitudes";
    EXPECT_NEAR(HarmonicPitchAtFrame(&NoteAt(track, 0), false, -1, -1, gFirstOnly, 1, false), 330.0f, 0.01f)
        << "the given layer alone was not measured";
    // This harmonic's amplitudes are 0 as well, so a plain division by the total weight would give
    // NaN and fail the comparison.
    EXPECT_EQ(HarmonicPitchAtFrame(&NoteAt(track, 0), false, -1, -1, gSecondOnly, -1, false), 0.0f)
        << "a harmonic whose frequencies are 0 gave a pitch";
}

TEST_F(BodyRangeMeasurement, VolumeIsTheMeanSummedAmplitude) {
    for (int32_t t = 0; t < 4; ++t) {
        SetAmp(0, 0, t, 100);
        SetAmp(0, 1, t, 10);
        SetAmp(1, 0, t, static_cast<uint16_t>(1000 * (t + 1)));
    }
    // Layers and harmonics add up within a frame before frames are averaged: 110 is constant, and
    // 1000 to 4000 average 2500.
    EXPECT_DOUBLE_EQ(HarmonicVolumeAtFrame(&NoteAt(track, 0), -1, -1, nullptr, -1, false), 110.0 + 2500.0)
        << "the whole-note volume was wrong";
    EXPECT_DOUBLE_EQ(HarmonicVolumeAtFrame(&NoteAt(track, 0), 2, 3, gSecondOnly, -1, false), 3500.0);
    EXPECT_DOUBLE_EQ(HarmonicVolumeAtFrame(&NoteAt(track, 0), 0, 0, gFirstOnly, 1, false), 10.0)
        << "the given layer of the masked harmonic was not measured alone";
    EXPECT_DOUBLE_EQ(HarmonicVolumeAtFrame(&NoteAt(track, 0), -1, -1, nullptr, 1, false), 0.0);
}

TEST_F(BodyRangeMeasurement, MultiEditReadsTheCopyTakenAtItsStart) {
    for (int32_t t = 0; t < 4; ++t) SetAmp(0, 0, t, 100);
    // The copy is taken here, between the writes of 100 and 500; the last argument of the reads
    // below chooses between copy and live body.
    ASSERT_EQ(NoteEditsBegin(0, track), 1u);
    for (int32_t t = 0; t < 4; ++t) SetAmp(0, 0, t, 500);
    EXPECT_DOUBLE_EQ(HarmonicVolumeAtFrame(&NoteAt(track, 0), -1, -1, gFirstOnly, 0, true), 100.0)
        << "a relative edit did not start from the values at the multi-edit's start";
    EXPECT_DOUBLE_EQ(HarmonicVolumeAtFrame(&NoteAt(track, 0), -1, -1, gFirstOnly, 0, false), 500.0)
        << "a read without the copy did not see the live body";
}

TEST_F(BodyRangeMeasurement, PanWeighsSilentSamplesByOne) {
    for (uint32_t k = 0; k < 2; ++k) {
        for (uint32_t l = 0; l < Body()->layerCounts[k]; ++l) {
            for (int32_t t = 0; t < 4; ++t) Body()->harmonics[k]->pan[l * 4 + t] = 0;
        }
    }
    SetAmp(0, 0, 0, 3);
    Body()->harmonics[0]->pan[0] = 1001;  // weight 3; the other eleven samples weigh 1 at pan 0
    // 3003 / 14 is exactly 214.5, so this and the negated case below pin down that halves round
    // away from zero.
    EXPECT_EQ(NoteMeanPanOverFrames(Body(), -1, -1, nullptr, -1), 215) << "1001 x 3 / 14 rounds to 215";
    Body()->harmonics[0]->pan[0] = -1001;
    EXPECT_EQ(NoteMeanPanOverFrames(Body(), -1, -1, nullptr, -1), -215) << "a left pan rounded the wrong way";
    // Frame 0 has three samples weighing 3 + 1 + 1, and -3003 / 5 is -600.6. Had the mask applied,
    // only pans of 0 would count.
    EXPECT_EQ(NoteMeanPanOverFrames(Body(), 0, 0, gSecondOnly, -1), -601)
        << "the mask narrowed the pan (frame 0: -1001 x 3 over weights 5)";
    EXPECT_EQ(NoteMeanPanOverFrames(Body(), -1, -1, nullptr, 0), 0) << "a layer without a mask gave a pan";
}
