// Harmonic energy reallocation: a harmonic at or below its note's model keeps its energy while the
// excess above the model is trimmed, the excess moves into the closest harmonic of a note at least 1.4
// times higher and within max(8.5 Hz, f / 17.317154) and never into a lower one, a point with three
// layers refuses a merge, a stereo excess is taken from the channels by their levels, and the phase
// test fails for a zero frequency. Notes are built by hand on a prepared run.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis_run_fixture.h"
#include "document/harmonics/phase_continuity.h"
#include "engine/analysis/energy_reallocation.h"
#include "engine/analysis/frame_lists.h"
#include "engine/analysis/harmonic_series_shaping.h"
#include "engine/analysis/layer_merge.h"
#include "engine/analysis/partial_track_records.h"
#include "engine/analysis/point_pools.h"
#include "engine/analysis/track_support.h"

namespace {

// Appends a track whose single point lies on the run's first frame and returns a pointer into the
// track table, which the tests keep to read levels back after the engine has changed them. The
// note's fundamental is written to both the track and the point.
DLPartialTrack* AddTrack(DLBlockState* s, int32_t groupId, uint8_t n, float f0, float level, float frequency = 0.0f) {
    DLPartialTrack& t = s->tracks[s->trackCount++];
    t = DLPartialTrack{};
    t.points = DLPoolAlloc(s, 0);
    EXPECT_NE(t.points, nullptr);
    t.pointCount = 1;
    t.startFrame = static_cast<int16_t>(s->firstFrame);
    t.groupId = groupId;
    t.groupFundamental = f0;
    t.kind = 1;
    t.harmonicNumber = n;
    DLPartialPoint& p = t.points[0];
    p = DLPartialPoint{};
    p.layers[0].amplitude[0] = p.layers[0].amplitude[1] = level;
    // A frequency of 0 means the exact multiple: f0 200 with n 3 gives 600 Hz. Any other value
    // places the harmonic off its series without changing its number or fundamental.
    p.layers[0].frequency[0] = p.layers[0].frequency[1] = frequency != 0.0f ? frequency : f0 * n;
    p.layers[0].phase[0] = p.layers[0].phase[1] = 0.5f;
    p.activeLayers = 1;
    p.fundamental = f0;
    return &t;
}

int32_t First(DLBlockState* s) { return static_cast<int32_t>(s->firstFrame); }

TEST(HarmonicEnergyReallocation, TheExcessOverTheModelIsTrimmedAndTheRestKept) {
    AnalysisRun run(44100);
    DLBlockState* s = run.state();
    const float levels[kRecordHarmonics] = {4000.0f, 3000.0f, 200.0f, 3500.0f, 150.0f, 1800.0f};
    std::vector<DLPartialTrack*> tracks;
    for (uint8_t n = 1; n <= 6; ++n) tracks.push_back(AddTrack(s, 1, n, 200.0f, levels[n - 1]));
    float model[kRecordHarmonics];
    // The expected values come from the shaping function itself, run on the untouched levels, so
    // the test follows the model instead of fixing its numbers.
    DLSpectrumPickPeaks(levels, model, static_cast<int32_t>(kRecordHarmonics), 200.0f);
    // The lists are built once all six tracks are in the table and before the trim.
    ASSERT_TRUE(DLBuildFrameLists(s, false));
    DLTrimExcessEnergy(s, First(s), First(s) + 1);
    // Harmonic n sits at index n - 1. The loop starts at 2 because the fundamental must stay
    // unchanged whatever its model says, which is checked after the loop.
    for (uint8_t n = 2; n <= 6; ++n) {
        SCOPED_TRACE(static_cast<int>(n));
        const float after = DLLayerAmplitude(&tracks[n - 1]->points[0], 0);
        // The 0.01 margin counts a level equal to its model as within it. Such a level must come
        // back exactly, while a trimmed one only has to land within 2 of the model.
        if (levels[n - 1] <= model[n - 1] + 0.01f) {
            EXPECT_EQ(after, levels[n - 1]) << "a harmonic within its model lost energy";
        } else {
            EXPECT_NEAR(after, model[n - 1], 2.0f) << "the excess over the model was not trimmed to the model";
        }
    }
    EXPECT_EQ(DLLayerAmplitude(&tracks[0]->points[0], 0), levels[0]) << "the fundamental was trimmed";
}

TEST(HarmonicEnergyReallocation, TheExcessMovesOnlyIntoACloseHarmonicOfAHighEnoughNote) {
    struct Row { const char* name; float higher; float offset; bool moved; };
    // For the 200 Hz note the ratio limit is 1.4 * 200 = 280 Hz, so 300 passes and 260 does not.
    // Near 600 Hz the distance limit is about 600 / 17.317 = 34.6 Hz, so 20 Hz away is close
    // enough and 40 Hz is not.
    const Row kRows[] = {
        {"1.5 times higher, same frequency", 300.0f, 0.0f, true},
        {"1.5 times higher, 20 Hz away", 300.0f, 20.0f, true},
        {"1.5 times higher, 40 Hz away", 300.0f, 40.0f, false},
        {"1.3 times higher", 260.0f, 0.0f, false},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        AnalysisRun run(44100);
        DLBlockState* s = run.state();
        // Harmonic 3 (600 Hz) of the 200 Hz note is far above its model.
        AddTrack(s, 1, 1, 200.0f, 4000.0f);
        AddTrack(s, 1, 2, 200.0f, 300.0f);
        DLPartialTrack* loud = AddTrack(s, 1, 3, 200.0f, 6000.0f);
        AddTrack(s, 1, 4, 200.0f, 200.0f);
        // Both 600 / 300 = 2 and 600 / 260 = 2.3 round to harmonic 2. The explicit frequency below
        // puts the 260 Hz note's harmonic at 600 Hz instead of 520, so only the ratio can refuse
        // that row.
        const uint8_t n = static_cast<uint8_t>(std::lround(600.0f / row.higher));
        AddTrack(s, 2, 1, row.higher, 3000.0f);
        DLPartialTrack* target = AddTrack(s, 2, n, row.higher, 2000.0f, 600.0f + row.offset);
        const float before = DLLayerAmplitude(&loud->points[0], 0);
        ASSERT_TRUE(DLBuildFrameLists(s, false));
        DLMoveExcessToHigherNotes(s, First(s), First(s) + 1);
        // Each track starts with one layer, so a second one shows that energy arrived.
        EXPECT_EQ(target->points[0].activeLayers == 2, row.moved) << "the higher note's harmonic took energy wrongly";
        // In the refused rows the loud harmonic must not drop either: an excess that finds no
        // target stays where it is.
        EXPECT_EQ(DLLayerAmplitude(&loud->points[0], 0) < before, row.moved) << "the loud harmonic's energy moved wrongly";
    }
}

TEST(HarmonicEnergyReallocation, AMergeIntoAPointWithThreeLayersIsRefused) {
    AnalysisRun run(44100);
    DLPartialPoint source{};
    source.layers[0].amplitude[0] = source.layers[0].amplitude[1] = 2000.0f;
    source.layers[0].frequency[0] = source.layers[0].frequency[1] = 600.0f;
    source.activeLayers = 1;
    const float amounts[2] = {1500.0f, 1500.0f};
    for (uint8_t layers = 1; layers <= 3; ++layers) {
        SCOPED_TRACE(static_cast<int>(layers));
        DLPartialPoint target{};
        for (uint32_t u = 0; u < layers; ++u) {
            target.layers[u].amplitude[0] = target.layers[u].amplitude[1] = 3000.0f;
            target.layers[u].frequency[0] = target.layers[u].frequency[1] = 600.0f;
        }
        target.activeLayers = layers;
        // A merge takes the next free index, which equals the current count: one active layer
        // gives index 1, two give index 2.
        const uint8_t expected = layers < 3 ? layers : kNoMergeLayer;
        // The call with true must leave the count alone. Both calls return the same index, and the
        // count checked afterwards has grown by one, not two.
        EXPECT_EQ(DLMergeLayer(&target, &source, 0, amounts, true, 62.0f), expected) << "the merge's target layer";
        EXPECT_EQ(DLMergeLayer(&target, &source, 0, amounts, false, 62.0f), expected);
        EXPECT_EQ(target.activeLayers, layers < 3 ? layers + 1 : 3) << "a refused merge changed the point";
    }
    // Only the source's level falls below the limit here; the amounts stay at 1500 and the target
    // is empty, so neither explains the refusal.
    DLPartialPoint weak = source;
    weak.layers[0].amplitude[0] = weak.layers[0].amplitude[1] = 50.0f;
    DLPartialPoint target{};
    EXPECT_EQ(DLMergeLayer(&target, &weak, 0, amounts, true, 62.0f), kNoMergeLayer) << "a layer below 62 was merged";
}

TEST(HarmonicEnergyReallocation, AStereoExcessIsTakenFromTheChannelsByTheirLevels) {
    AnalysisRun run(44100, 3);
    DLPartialPoint p{};
    p.layers[0].amplitude[0] = 6000.0f;
    p.layers[0].amplitude[1] = 2000.0f;
    p.layers[0].frequency[0] = p.layers[0].frequency[1] = 600.0f;
    p.activeLayers = 1;
    DLTakeExcess(&p, 200.0f, nullptr);
    // Losses are compared after expansion, not as differences of the stored levels.
    const float left = DLExpandAmplitude(6000.0f) - DLExpandAmplitude(p.layers[0].amplitude[0]);
    const float right = DLExpandAmplitude(2000.0f) - DLExpandAmplitude(p.layers[0].amplitude[1]);
    EXPECT_GT(right, 0.0f) << "the quieter channel gave nothing";
    // The stored levels stand at 3 to 1, yet the left loss must be more than three times the right
    // one. The check above keeps a right loss of 0 from satisfying this trivially.
    EXPECT_GT(left, 3.0f * right) << "the louder channel did not give the larger share";
}

TEST(HarmonicEnergyReallocation, ThePhaseTestFailsForAZeroFrequency) {
    AnalysisRun run(44100);
    struct Row { float f0; float f1; bool continues; };
    // Phases and levels are equal in each row, and the last row shows that they pass, so a failure
    // in the first two can only come from the zero, tried in each position.
    const Row kRows[] = {{0.0f, 440.0f, false}, {440.0f, 0.0f, false}, {440.0f, 440.0f, true}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.f0);
        EXPECT_EQ(DLPhaseContinues(row.f0, row.f1, 0.3f, 0.3f, 1000.0f, 1000.0f, 0.0f), row.continues)
            << "the phase test ignored a zero frequency";
    }
}

}  // namespace
