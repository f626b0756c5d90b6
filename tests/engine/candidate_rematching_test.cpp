// Re-matching of candidates: the candidate array's hard limit, and a missing even harmonic of a lasting
// candidate measured from the block's signal.
#include <gtest/gtest.h>

#include "analysis_run_fixture.h"
#include "candidate_state_fixture.h"
#include "document/tracks/level_pitch_conversions.h"
#include "engine/analysis/fir_band_filters.h"

namespace {

using CandidateRematching = CandidateStateFixture;

// Candidates go in through DLAddCandidate alone, so the order list stays unfilled; the checks read
// only the count and the candidate array.
TEST_F(CandidateRematching, NoCandidateBeyondTheLimit) {
    for (uint32_t i = 0; i < kMaxFrameCandidates; ++i)
        ASSERT_NE(DLAddCandidate(&ctx_, 0, 100.0f + static_cast<float>(i), 0.0f), nullptr) << "candidate " << i;
    // 50 Hz differs from every frequency added above, which start at 100 Hz, so the null cannot
    // come from a repeated frequency.
    EXPECT_EQ(DLAddCandidate(&ctx_, 0, 50.0f, 0.0f), nullptr) << "a candidate past the limit was added";
    EXPECT_EQ(ctx_.count, kMaxFrameCandidates) << "the count moved past the limit";
    const DLFundamentalCandidate& last = ctx_.candidates[kMaxFrameCandidates - 1];
    EXPECT_EQ(last.historyLength, 255) << "a new candidate's history is not marked as unknown";
    EXPECT_EQ(last.slots[5].peak, -1) << "a new candidate's slot holds a peak";
}

TEST(CandidateRemeasure, AMissingEvenHarmonicIsMeasuredFromTheSignal) {
    constexpr uint32_t kFrame = 40;
    const float amplitude = 5000.0f;
    AnalysisRun run(44100);
    run.FillSine(0, amplitude, 400.0, 0.3);
    DLSplitIntoBands(run.state());

    DLCandidateState ctx{};
    ASSERT_TRUE(DLCandidateStateInit(&ctx, run.state(), 18)) << "the candidate state could not be made";
    ctx.timeStep = DLTracks[0].timeStep;
    // Slot k stands for harmonic k + 1: with a 200 Hz fundamental, the 400 Hz sine falls on
    // slots[1], left without an amplitude here.
    DLFundamentalCandidate* c = DLAddCandidate(&ctx, 0, 200.0f, 0.0f);
    ctx.order[0] = 0;
    c->slots[0].peak = 3;
    c->slots[0].rawAmplitude = 1000.0f;
    c->slots[0].amplitude = 1000.0f;
    c->harmonicCount = 1;
    c->historyLength = 20;
    c->historyMaxima[1] = 500.0f;
    // c is used again after this second add, so adding must leave earlier candidates where they
    // are in memory.
    DLFundamentalCandidate* young = DLAddCandidate(&ctx, 0, 200.0f, 0.0f);
    ctx.order[1] = 1;
    *young = *c;
    // Set after the copy, which would otherwise bring back 20. The 0.1 s limit must fall between 2
    // and 20 frames, so the track's time step has to lie between 5 and 50 ms.
    young->historyLength = 2;

    DLRemeasureCandidateHarmonics(&ctx, kFrame);
    // Slots hold compressed amplitudes, so the sine's 5000 is compressed before comparing.
    const float expected = DLCompressAmplitude(amplitude);
    EXPECT_NEAR(c->slots[1].rawAmplitude, expected, 0.05f * expected) << "the second harmonic was not measured";
    EXPECT_FLOAT_EQ(c->slots[1].amplitude, c->slots[1].rawAmplitude) << "shaped and raw amplitude differ";
    EXPECT_EQ(c->harmonicCount, 2) << "the measured harmonic is not counted";
    EXPECT_FLOAT_EQ(c->slots[2].rawAmplitude, 0.0f) << "an odd harmonic was measured";
    EXPECT_FLOAT_EQ(young->slots[1].rawAmplitude, 0.0f) << "a candidate without 0.1 s of history was measured";
    DLCandidateStateFree(&ctx);
}

}  // namespace
