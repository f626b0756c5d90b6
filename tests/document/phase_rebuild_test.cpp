// Re-deriving a body's phases: integration from 0 without an estimate, from the starting phase the
// stored phases agree on with it, over frames whose frequency drops to 0, for bodies shorter than the
// estimate window; and the single-sample phase and pan setters that ignore positions outside.
#include <gtest/gtest.h>

#include <cmath>

#include "body_fixture.h"
#include "document/harmonics/harmonic_phases.h"
#include "document/notes/note_record.h"

namespace {

// Layer (k, l) of the body runs at a constant frequency from the starting phases (a, b) at frame 0,
// its stored phases following exactly; every layer is loud.
void StorePhaseRun(DLNoteData* body, uint32_t k, uint32_t l, float frequency, double a, double b, double step) {
    const int32_t frames = NoteDataFrameCount(body);
    for (int32_t t = 0; t < frames; ++t) {
        body->harmonics[k]->frequency[l * frames + t] = frequency;
        body->harmonics[k]->amplitude[l * frames + t] = 20000;
        uint32_t pair = 0;
        DLPackPhasePair(&pair, a + kTwoPi * frequency * step * t, b + kTwoPi * frequency * step * t);
        body->harmonics[k]->phase[l * frames + t] = pair;
    }
}

void ExpectPhases(const DLNoteData* body, uint32_t k, uint32_t l, int32_t t, double a, double b, double tolerance) {
    double gotA = 0.0;
    double gotB = 0.0;
    DLUnpackPhasePair(PhaseOf(body, k, l, t), &gotA, &gotB);
    EXPECT_NEAR(gotA, WrapPhase(a), tolerance) << "left phase wrong at frame " << t;
    EXPECT_NEAR(gotB, WrapPhase(b), tolerance) << "right phase wrong at frame " << t;
}

}  // namespace

class PhaseRebuild : public OneTrackFixture {};

TEST_F(PhaseRebuild, WithoutEstimateEveryLayerStartsAtZero) {
    BodyPtr body = MakeBody(30, {2, 1});
    StorePhaseRun(body.get(), 0, 0, 110.0f, 1.0, 2.0, 0.01);
    StorePhaseRun(body.get(), 0, 1, 220.0f, 3.0, 0.5, 0.01);
    StorePhaseRun(body.get(), 1, 0, 330.0f, 0.2, 0.7, 0.01);
    NoteDataRebuildPhases(body.get(), -1, false, 0.01);
    EXPECT_EQ(PhaseOf(body.get(), 0, 0, 0), 0u) << "the first frame's phase pair is not 0";
    EXPECT_EQ(PhaseOf(body.get(), 0, 1, 0), 0u);
    EXPECT_EQ(PhaseOf(body.get(), 1, 0, 0), 0u);
    double phase = 0.0;
    for (int32_t t = 0; t < 30; ++t) {
        ExpectPhases(body.get(), 0, 1, t, phase, phase, 1e-4);
        phase = WrapPhase(phase + kTwoPi * 220.0 * 0.01);
    }
}

TEST_F(PhaseRebuild, EstimateRecoversTheStoredStartingPhase) {
    BodyPtr body = MakeBody(40, {1});
    StorePhaseRun(body.get(), 0, 0, 110.0f, 1.0, 2.5, 0.01);
    NoteDataRebuildPhases(body.get(), -1, true, 0.01);
    ExpectPhases(body.get(), 0, 0, 0, 1.0, 2.5, 2e-3);
    ExpectPhases(body.get(), 0, 0, 33, 1.0 + kTwoPi * 110.0 * 0.01 * 33, 2.5 + kTwoPi * 110.0 * 0.01 * 33, 2e-3);
}

TEST_F(PhaseRebuild, ZeroFrequencyFramesKeepTheLastFrequency) {
    BodyPtr body = MakeBody(6, {1});
    StorePhaseRun(body.get(), 0, 0, 110.0f, 0.0, 0.0, 0.01);
    body->harmonics[0]->frequency[2] = 0.0f;
    body->harmonics[0]->frequency[3] = 0.0f;
    NoteDataRebuildPhases(body.get(), -1, false, 0.01);
    const double expected = 5 * kTwoPi * 110.0 * 0.01;
    ExpectPhases(body.get(), 0, 0, 5, expected, expected, 1e-4);
}

TEST_F(PhaseRebuild, ShortBodiesPercussionAndMissingTracks) {
    BodyPtr single = MakeBody(1, {2});
    StorePhaseRun(single.get(), 0, 1, 110.0f, 1.5, 1.5, 0.01);
    // The window starts one frame before the body: that candidate reads phase 0 at the first frame's
    // weight, ties with the stored 1.5 and, coming first, wins.
    NoteDataRebuildPhases(single.get(), -1, true, 0.01);
    ExpectPhases(single.get(), 0, 1, 0, 0.0, 0.0, 1e-4);

    BodyPtr drum = MakeBody(5, {1}, true);
    FillTestSamples(drum.get());
    NoteDataRebuildPhases(drum.get(), -1, false, 0.01);
    EXPECT_EQ(PhaseOf(drum.get(), 0, 0, 3), TestPhase(0, 0, 3)) << "a percussion body's phases were rebuilt";

    BodyPtr body = MakeBody(5, {1});
    FillTestSamples(body.get());
    DLCurrentTrack = -1;
    NoteDataRebuildPhases(body.get(), -1, false, 0.01);
    EXPECT_EQ(PhaseOf(body.get(), 0, 0, 3), TestPhase(0, 0, 3)) << "phases were rebuilt without a current track";
}

TEST_F(PhaseRebuild, TimeStepZeroTrackStillGivesAnEstimate) {
    SetUpTrack(0.0, 44100, 0);
    BodyPtr body = MakeBody(12, {1});
    StorePhaseRun(body.get(), 0, 0, 110.0f, 0.75, 0.25, 0.01);
    NoteDataRebuildPhases(body.get(), -1, true, 0.01);
    ExpectPhases(body.get(), 0, 0, 0, 0.75, 0.25, 2e-3);
}

TEST(SingleSampleSetters, WriteInsideIgnoreOutside) {
    BodyPtr body = MakeBody(3, {2});
    NoteDataSetPhaseAt(body.get(), 0, 2, 0xABCD1234u, 1);
    NoteDataSetPanAt(body.get(), 0, 1, -500, 1);
    EXPECT_EQ(PhaseOf(body.get(), 0, 1, 2), 0xABCD1234u);
    EXPECT_EQ(PanOf(body.get(), 0, 1, 1), -500);
    struct Row { const char* name; uint32_t k; int32_t frame; int32_t layer; };
    const Row kRows[] = {{"frame 3", 0, 3, 0}, {"frame -1", 0, -1, 0}, {"layer 2", 0, 0, 2}, {"harmonic 1", 1, 0, 0},
                         {"layer -1", 0, 0, -1}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        NoteDataSetPhaseAt(body.get(), row.k, row.frame, 7u, row.layer);
        NoteDataSetPanAt(body.get(), row.k, row.frame, 7, row.layer);
    }
    for (int32_t t = 0; t < 3; ++t) {
        for (uint32_t l = 0; l < 2; ++l) {
            EXPECT_NE(PhaseOf(body.get(), 0, l, t), 7u) << "a phase write outside landed";
            EXPECT_NE(PanOf(body.get(), 0, l, t), 7) << "a pan write outside landed";
        }
    }
    NoteDataSetPhaseAt(nullptr, 0, 0, 1u, 0);
}
