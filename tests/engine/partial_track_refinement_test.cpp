// Partial track refinement: a point whose re-estimated amplitude stays below 62.0 is consumed with no
// layer, a steady tone keeps no second layer of its own, a harmonic above the analysis top frequency
// is never re-estimated, a note whose common inharmonicity stays below the threshold gets 0 and exact
// multiples, and a rise of 1.7 times well after an onset marks a new onset at the rise's peak. Tracks
// are built by hand on a prepared run.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis_run_fixture.h"
#include "engine/analysis/frame_lists.h"
#include "engine/analysis/layer_reestimation.h"
#include "engine/analysis/partial_linking.h"
#include "engine/analysis/partial_track_records.h"
#include "engine/analysis/point_pools.h"
#include "engine/analysis/track_support.h"

namespace {

DLPartialTrack* AddRefinedTrack(DLBlockState* s, int32_t groupId, uint8_t n, float f0, uint32_t points, float level) {
    DLPartialTrack& t = s->tracks[s->trackCount++];
    t = DLPartialTrack{};
    t.points = DLPoolAlloc(s, 0);
    EXPECT_NE(t.points, nullptr);
    t.pointCount = static_cast<uint16_t>(points);
    t.startFrame = static_cast<int16_t>(s->firstFrame);
    t.groupId = groupId;
    t.groupFundamental = f0;
    t.kind = 1;
    t.harmonicNumber = n;
    for (uint32_t i = 0; i < points; ++i) {
        DLPartialPoint& p = t.points[i];
        p = DLPartialPoint{};
        p.layers[0].amplitude[0] = p.layers[0].amplitude[1] = level;
        p.layers[0].frequency[0] = p.layers[0].frequency[1] = f0 * n;
        p.fundamental = f0;
    }
    return &t;
}

TEST(PartialTrackRefinement, APointWithoutEnoughSignalIsConsumedWithNoLayer) {
    struct Row { const char* name; float amplitude; bool kept; };
    const Row kRows[] = {{"silence", 0.0f, false}, {"a 440 Hz tone", 8000.0f, true}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        AnalysisRun run(44100);
        DLBlockState* s = run.state();
        if (row.amplitude > 0.0f) run.FillSine(0, row.amplitude, 440.0, 0.0);
        DLSplitIntoBands(s);
        DLPartialTrack* t = AddRefinedTrack(s, 1, 1, 440.0f, 8, 3000.0f);
        ASSERT_TRUE(DLBuildFrameLists(s, false));
        DLPartialPoint& p = t->points[4];
        DLReestimatePoint(s, t, 4, 0);
        EXPECT_EQ(p.activeLayers > 0, row.kept) << "the point's layer was kept or dropped against its signal";
        EXPECT_EQ((p.flags & kPointConsumed) != 0, !row.kept) << "the consumed mark does not follow the level";
        EXPECT_TRUE(DLLayerDone(&p, 0)) << "the re-estimated layer is not marked done";
        if (row.kept) {
            EXPECT_NEAR(p.layers[0].frequency[0], 440.0f, 2.0f) << "the fit moved the tone's frequency";
        } else {
            EXPECT_EQ(DLLayerAmplitude(&p, 0), 0.0f) << "a consumed point kept its amplitude";
        }
    }
}

TEST(PartialTrackRefinement, ASteadyToneLeavesNoSecondLayerOfItsOwn) {
    // Layer 0 taken out of the signal leaves nothing of a lone tone for layer 1 to fit: a phase measured
    // a sample off on a decimated band left about -24 dB of the tone there.
    struct Row { const char* name; float amplitude; double frequency; uint32_t slots; };
    const Row kRows[] = {{"a loud tone on its track", 8000.0f, 440.0, 1}, {"a loud tone 3 Hz off", 8000.0f, 443.0, 1},
                         {"a quiet tone 3 Hz off", 500.0f, 443.0, 1}, {"a stereo tone 3 Hz off", 8000.0f, 443.0, 3}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        AnalysisRun run(44100, row.slots);
        DLBlockState* s = run.state();
        for (uint32_t c = row.slots >= 3 ? 1 : 0; c < row.slots; ++c) run.FillSine(c, row.amplitude, row.frequency, 0.0);
        if (row.slots >= 3) run.FillSine(0, row.amplitude, row.frequency, 0.0);  // the mix of the two channels
        DLSplitIntoBands(s);
        DLPartialTrack* t = AddRefinedTrack(s, 1, 1, 440.0f, 24, 3000.0f);
        ASSERT_TRUE(DLBuildFrameLists(s, false));
        for (uint32_t i = 0; i < t->pointCount; ++i) t->points[i].strength = 3000.0f;
        DLReestimateLayers(s);
        // The first point's window reaches back into the tone before the track starts.
        for (uint32_t i = 1; i + 1 < t->pointCount; ++i) {
            SCOPED_TRACE(i);
            const DLPartialPoint& p = t->points[i];
            EXPECT_NEAR(DLExpandAmplitude(DLLayerAmplitude(&p, 0)), row.amplitude, 0.02f * row.amplitude) << "layer 0 is not the tone";
            const float second = p.activeLayers >= 2 ? DLExpandAmplitude(DLLayerAmplitude(&p, 1)) : 0.0f;
            EXPECT_LT(second, 0.01f * row.amplitude) << "layer 1 kept more than -40 dB of the tone";
        }
    }
}

TEST(PartialTrackRefinement, AHarmonicAboveTheTopFrequencyIsNeverReestimated) {
    AnalysisRun run(44100);
    DLBlockState* s = run.state();
    run.FillSine(0, 8000.0f, 8100.0, 0.0);
    DLSplitIntoBands(s);
    s->run.highestFrequency = 8000.0f;  // the worker's run analyses up to 8 kHz
    DLPartialTrack* t = AddRefinedTrack(s, 1, 1, 8100.0f, 6, 3000.0f);
    ASSERT_TRUE(DLBuildFrameLists(s, false));
    for (uint32_t i = 0; i < t->pointCount; ++i) t->points[i].strength = 3000.0f;
    DLReestimateLayers(s);
    for (uint32_t i = 0; i < t->pointCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t->points[i].activeLayers, 0u) << "a harmonic above the top frequency got a layer";
        EXPECT_EQ(DLLayerAmplitude(&t->points[i], 0), 0.0f) << "a harmonic above the top frequency kept energy";
        EXPECT_NE(t->points[i].flags & kPointConsumed, 0) << "the rejected point is not consumed";
    }
}

TEST(PartialTrackRefinement, ANoteGetsOneInharmonicityOrNoneBelowTheThreshold) {
    struct Row { const char* name; float ratio; float expected; };
    const Row kRows[] = {{"below the threshold", 5.0e-6f, 0.0f}, {"above the threshold", 2.0e-4f, 2.0e-4f}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        AnalysisRun run(44100);
        DLBlockState* s = run.state();
        std::vector<DLPartialTrack*> tracks;
        for (uint8_t n = 1; n <= 4; ++n) {
            DLPartialTrack* t = AddRefinedTrack(s, 9, n, 220.0f, 6, 1000.0f);
            t->inharmonicity = 1000.0f;  // the collected weight
            t->inharmonicitySum = row.ratio * 1000.0f;
            tracks.push_back(t);
        }
        DLShareGroupInharmonicity(s, true);
        for (const DLPartialTrack* t : tracks) {
            const float n = t->harmonicNumber;
            EXPECT_NEAR(t->inharmonicity, row.expected, 1.0e-9f) << "harmonic " << n << " got another B";
            const float f = n * 220.0f * (1.0f + row.expected * (n * n - 1.0f));
            EXPECT_FLOAT_EQ(t->points[2].layers[0].frequency[0], f) << "harmonic " << n << " is not at its frequency";
        }
    }
}

TEST(PartialTrackRefinement, ARiseWellAfterAnOnsetMarksItsPeak) {
    struct Row { const char* name; float rise; bool marked; };
    const Row kRows[] = {{"a rise of 1.7 times", 1.7f, true}, {"a rise of 1.5 times", 1.5f, false}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        AnalysisRun run(44100);
        DLBlockState* s = run.state();
        DLPartialTrack* t = AddRefinedTrack(s, 1, 1, 440.0f, 40, 400.0f);
        // 250 ms after the track's start the level climbs over three frames to its peak and falls back.
        const uint32_t at = static_cast<uint32_t>(0.25 / DLTracks[0].timeStep + 0.5);
        const float steps[] = {1.2f, 1.45f, row.rise, 1.3f};
        for (uint32_t k = 0; k < 4; ++k) t->points[at + k].layers[0].amplitude[0] = 400.0f * steps[k];
        DLMarkOnsets(s);
        EXPECT_NE(t->points[0].flags & kPointOnset, 0) << "the track's first point is not an onset";
        for (uint32_t i = 1; i < t->pointCount; ++i) {
            const bool expected = row.marked && i == at + 2;
            EXPECT_EQ((t->points[i].flags & kPointOnset) != 0, expected) << "onset mark at point " << i;
        }
    }
}

}  // namespace
