// Partial refinement around a spectral peak: a sine between two bins is refined to its frequency and
// its phase at the frame's first sample; a bin below the level floor ends the walk without being
// consumed; a peak no neighbouring frame continues (or continues at exactly its frequency) is never
// rewritten; searches pushed against the analysed range keep their centres inside it; the vertex fit
// finds a sine in its range as the search does, and gives the same probes but for their phases when it
// does not carry them to the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "analysis_run_fixture.h"
#include "band_ring_fixture.h"
#include "document/notes/note_record.h"
#include "document/tracks/level_pitch_conversions.h"
#include "engine/analysis/measurement_windows.h"
#include "engine/analysis/partial_refinement.h"
#include "engine/analysis/sinusoid_measurement.h"

namespace {

constexpr uint32_t kRefinedFrame = 40;

// A frame's bins holding one bin.
struct OneBin {
    DLSpectrumBin bin{};
    uint32_t order[1] = {0};
    DLFrameBins Bins() { return DLFrameBins{&bin, order, 1}; }
};

}  // namespace

TEST(PartialRefinement, ASineBetweenBinsIsRefinedToItsFrequency) {
    const double rows[] = {1003.7, 2507.3, 441.9};
    for (const double f : rows) {
        SCOPED_TRACE(testing::Message() << f << " Hz");
        AnalysisRun run(44100);
        run.FillSine(0, 8000.0f, f, 0.3);
        DLSplitIntoBands(run.state());
        const float binWidth = 44100.0f / 2.0f / static_cast<float>(DLRunBinCount);
        OneBin one;
        one.bin.frequency = std::floor(static_cast<float>(f) / binWidth) * binWidth;  // the bin below it
        one.bin.amplitude = 4.0e6f;
        DLFrameBins bins = one.Bins();
        DLPartialRecord out{};
        int32_t counter = -1;
        ASSERT_EQ(DLRefineNextBin(run.state(), kRefinedFrame, &bins, &out, &counter), 1u) << "a strong bin was not taken";
        EXPECT_EQ(counter, 0) << "the walk did not advance by one bin";
        EXPECT_EQ(one.bin.amplitude, 0.0f) << "a refined bin must be consumed";
        ASSERT_GT(out.frequency, 0.0f) << "the refinement of a clean sine was rejected";
        const float lo0 = std::max(run.state()->run.lowestFrequency,
                                   one.bin.frequency - 7.0f * std::max(1.0f, std::trunc(std::min(49.0f, one.bin.frequency / 18.0f) / 7.0f + 0.5f)));
        const float precision = 2.0f * lo0 / 17732.766f;
        // Once the search brackets the sine it stops within about a cent of the frequency.
        const float bracketed = (one.bin.frequency - 7.0f) / 1773.2766f;
        EXPECT_NEAR(out.frequency, f, std::max({precision, bracketed, 0.05f}))
            << "refined frequency off by more than the precision";
        EXPECT_EQ(out.score, static_cast<double>(one.bin.frequency)) << "the score field does not carry the bin frequency";
        EXPECT_NEAR(out.amplitude, DLCompressAmplitude(8000.0f), 600.0f) << "amplitude not on the compressed scale";
        // The window starts a frame or more before the refined one; the phase is still the frame's own.
        const double expectedPhase = WrapPhase(0.3 + 2.0 * M_PI * f * (kRefinedFrame * 512) / 44100.0);
        double error = std::fabs(out.phase - expectedPhase);
        error = std::min(error, 2.0 * M_PI - error);
        EXPECT_LT(error, 0.3) << "phase at the frame's first sample is off by " << error << " rad";
    }
}

TEST(PartialRefinement, ABinBelowTheFloorEndsTheWalkUnconsumed) {
    AnalysisRun run(44100);
    OneBin one;
    one.bin.frequency = 1000.0f;
    one.bin.amplitude = 2.0f * static_cast<float>(DLRunBinCount) * 0.7f;  // just under 2P x 0.7071
    DLFrameBins bins = one.Bins();
    DLPartialRecord out{};
    out.frequency = 5.0f;
    int32_t counter = -1;
    EXPECT_EQ(DLRefineNextBin(run.state(), kRefinedFrame, &bins, &out, &counter), 0u) << "a bin below the floor was refined";
    EXPECT_EQ(one.bin.amplitude, 2.0f * static_cast<float>(DLRunBinCount) * 0.7f) << "a bin below the floor was consumed";
    EXPECT_EQ(out.frequency, 0.0f) << "the output was not cleared";
    EXPECT_EQ(DLRefineNextBin(run.state(), kRefinedFrame, &bins, &out, &counter), 0u) << "a bin past the list was taken";
}

TEST(PartialRefinement, APeakWithoutAMovingContinuationIsNotRewritten) {
    AnalysisRun run(44100);
    run.FillSine(0, 8000.0f, 1003.7, 0.3);
    DLSplitIntoBands(run.state());
    const uint32_t frames = DLBlockFrames + DLLookaheadFrames + 64;
    const uint32_t first = run.state()->firstFrame;
    struct Row {
        const char* name;
        bool continued;
    };
    const Row rows[] = {{"no neighbouring frame continues it", false},
                        {"neighbours continue it at exactly its frequency", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<DLSpectralPeak> peaks(static_cast<size_t>(frames) * kMaxFramePeaks);
        std::vector<uint16_t> counts(frames, 0);
        for (uint32_t frame = kRefinedFrame - 3; frame <= kRefinedFrame + 3; ++frame) {
            if (!row.continued && frame != kRefinedFrame) continue;
            DLSpectralPeak& p = peaks[static_cast<size_t>(frame - first) * kMaxFramePeaks];
            p.frequency = 1000.0f;
            p.level = 100.0f;
            counts[frame - first] = 1;
        }
        DLSpectralPeak& peak = peaks[static_cast<size_t>(kRefinedFrame - first) * kMaxFramePeaks];
        EXPECT_EQ(DLRefinePeakTrack(run.state(), kRefinedFrame, &peak, peaks.data(), counts.data()), 0u)
            << "the peak was rewritten";
        EXPECT_EQ(peak.frequency, 1000.0f) << "the peak's frequency changed";
        EXPECT_EQ(peak.flags & 1u, 0u) << "the peak was marked refined";
    }
}

TEST(PartialRefinement, ADriftingPeakFollowedThroughItsNeighboursIsRewritten) {
    AnalysisRun run(44100);
    run.FillSine(0, 8000.0f, 1003.7, 0.3);
    DLSplitIntoBands(run.state());
    const uint32_t frames = DLBlockFrames + DLLookaheadFrames + 64;
    const uint32_t first = run.state()->firstFrame;
    std::vector<DLSpectralPeak> peaks(static_cast<size_t>(frames) * kMaxFramePeaks);
    std::vector<uint16_t> counts(frames, 0);
    for (uint32_t frame = kRefinedFrame - 2; frame <= kRefinedFrame + 2; ++frame) {
        DLSpectralPeak& p = peaks[static_cast<size_t>(frame - first) * kMaxFramePeaks];
        p.frequency = 1000.0f + 0.5f * static_cast<float>(static_cast<int32_t>(frame) - static_cast<int32_t>(kRefinedFrame));
        p.level = 100.0f;
        counts[frame - first] = 1;
    }
    DLSpectralPeak& peak = peaks[static_cast<size_t>(kRefinedFrame - first) * kMaxFramePeaks];
    // The refinement must beat the peak's own score as well.
    peak.score = 3.0e38f;
    EXPECT_EQ(DLRefinePeakTrack(run.state(), kRefinedFrame, &peak, peaks.data(), counts.data()), 0u)
        << "a peak whose score no refinement beats was rewritten";
    EXPECT_FLOAT_EQ(peak.frequency, 1000.0f) << "a peak that was not rewritten moved";
    peak.score = 0.0f;
    EXPECT_EQ(DLRefinePeakTrack(run.state(), kRefinedFrame, &peak, peaks.data(), counts.data()), 1u)
        << "a much weaker, mis-placed peak was not rewritten";
    EXPECT_NEAR(peak.frequency, 1003.7f, 1.0f) << "the rewritten peak is not at the sine";
    EXPECT_EQ(peak.flags & 1u, 1u) << "a rewritten peak is marked refined";
    EXPECT_GT(peak.score, 0.0f) << "the rewritten peak does not carry the refinement's score";
}

TEST(PartialRefinement, CentresStayInsideTheAnalysedRange) {
    struct Row {
        const char* name;
        double sine;
        float lo;
        float hi;
    };
    const Row rows[] = {{"pushed below the lowest frequency", 12.0, 21.0f, 29.0f},
                        {"pushed above the highest frequency", 22049.0, 22030.0f, 22050.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnalysisRun run(44100);
        run.FillSine(0, 8000.0f, row.sine, 0.0);
        DLSplitIntoBands(run.state());
        DLPartialRecord rec{};
        uint32_t ws = 0, we = 0;
        DLMeasureFrameRange(kRefinedFrame, 0, row.lo, &rec.windowStart, &rec.windowEnd, &ws, &we);
        rec.frequencyChanges[kRefinedFrame - ws] = row.lo;
        rec.bandSelector = -1;
        DLResetMeasureCache(run.state(), rec.windowStart, rec.windowEnd);
        DLRefinePartial(run.state(), kRefinedFrame, &rec, 6, row.lo, row.hi, 0.01f);
        ASSERT_GT(rec.score, 0.0) << "the search found nothing to fit";
        EXPECT_GE(rec.frequency, run.state()->run.lowestFrequency) << "a centre left the analysed range";
        EXPECT_LE(rec.frequency, run.state()->run.highestFrequency) << "a centre left the analysed range";
    }
}

// The vertex fit of a steady sine against the halving search over the same +-7 Hz range: inside the
// range it finds the sine's frequency and at least the search's score; beyond it, or on silence, it
// says which way the scores rise (or that nothing was found).
TEST(PartialVertexFit, FindsASineInsideTheRangeAndTellsWhichWayItLiesOutside) {
    struct Row {
        const char* name;
        float centre;   // the middle of the range
        double offset;  // the sine's distance from it, Hz
        double level;   // the sine's amplitude (0: silence)
        int32_t fit;
        double within;  // Hz the fitted centre may lie off the sine (the quiet sine's scores are rounded coarser)
    };
    const Row rows[] = {{"on the middle, low band", 440.0f, 0.0, 8000.0, 0, 0.1},
                        {"between a quarter point and the middle", 440.0f, 2.3, 8000.0, 0, 0.1},
                        {"beyond the lower quarter point", 2500.0f, -5.6, 8000.0, 0, 0.1},
                        {"beyond the upper quarter point, quiet", 1210.0f, 6.1, 400.0, 0, 0.3},
                        {"too near the lower end for either to bracket", 900.0f, -6.8, 8000.0, -1, 0.0},
                        {"above the range", 2500.0f, 12.0, 8000.0, 1, 0.0},
                        {"below the range", 700.0f, -15.0, 8000.0, -1, 0.0},
                        {"silence", 700.0f, 0.0, 0.0, -1, 0.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnalysisRun run(44100);
        const double sine = row.centre + row.offset;
        run.FillSine(0, static_cast<float>(row.level), sine, 0.4);
        DLSplitIntoBands(run.state());
        DLPartialRecord rec{};
        uint32_t ws = 0, we = 0;
        DLMeasureFrameRange(kRefinedFrame, 1, row.centre, &rec.windowStart, &rec.windowEnd, &ws, &we);
        for (uint32_t fr = ws; fr < we && fr - ws < kRefineTrajectoryFrames; ++fr) rec.frequencyChanges[fr - ws] = row.centre;
        rec.bandSelector = static_cast<int32_t>(DLBandForFrequency(1, row.centre));
        const float lo = row.centre - 7.0f;
        const float hi = row.centre + 7.0f;
        DLPartialRecord searched = rec;
        DLPartialRecord unphased = rec;
        DLPartialRecord middle{};
        DLResetMeasureCache(run.state(), rec.windowStart, rec.windowEnd);
        const int32_t fit = DLFitPartialVertex(run.state(), kRefinedFrame, &rec, lo, hi, &middle);
        DLResetMeasureCache(run.state(), searched.windowStart, searched.windowEnd);
        const int32_t search = DLRefinePartial(run.state(), kRefinedFrame, &searched, 1, lo, hi, 0.25f);
        EXPECT_EQ(fit, row.fit) << "the fit's verdict";
        // A fit whose phases are not carried to the frame gives the same verdict and the same probes
        // otherwise.
        DLPartialRecord unphasedMiddle{};
        DLResetMeasureCache(run.state(), unphased.windowStart, unphased.windowEnd);
        EXPECT_EQ(DLFitPartialVertex(run.state(), kRefinedFrame, &unphased, lo, hi, &unphasedMiddle, 0.0f, false), fit);
        for (const auto& [carried, left] : {std::pair{&rec, &unphased}, std::pair{&middle, &unphasedMiddle}}) {
            EXPECT_EQ(left->frequency, carried->frequency);
            EXPECT_EQ(left->amplitude, carried->amplitude);
            EXPECT_EQ(left->score, carried->score);
        }
        if (row.fit != 0) {
            EXPECT_EQ(search, row.fit) << "the halving search gives another verdict";
            continue;
        }
        EXPECT_EQ(search, 0) << "the halving search did not bracket the sine either";
        EXPECT_NEAR(rec.frequency, sine, row.within) << "the fitted centre is off the sine";
        EXPECT_GE(rec.score, searched.score * 0.9995) << "the fit explains less than the halving search";
        EXPECT_NEAR(rec.amplitude, row.level, row.level * 0.02) << "the fitted amplitude is off the sine's";
    }
}

// The fit's floor: a sine anywhere in the +-7 Hz range shows at a quarter point no more than a few dB
// under its level, so a floor 12 dB under the sine never ends the fit as unheard, while a floor above
// the sine does, before the middle is probed.
TEST(PartialVertexFit, EndsAsUnheardOnlyWhenTheRangeHoldsNothingAboveTheFloor) {
    const float centre = 440.0f;
    const double level = 8000.0;
    for (const double offset : {0.0, 3.5, -5.0, 6.8}) {
        SCOPED_TRACE(testing::Message() << "the sine " << offset << " Hz off the middle");
        AnalysisRun run(44100);
        run.FillSine(0, static_cast<float>(level), centre + offset, 0.4);
        DLSplitIntoBands(run.state());
        DLPartialRecord rec{};
        uint32_t ws = 0, we = 0;
        DLMeasureFrameRange(kRefinedFrame, 1, centre, &rec.windowStart, &rec.windowEnd, &ws, &we);
        for (uint32_t fr = ws; fr < we && fr - ws < kRefineTrajectoryFrames; ++fr) rec.frequencyChanges[fr - ws] = centre;
        rec.bandSelector = static_cast<int32_t>(DLBandForFrequency(1, centre));
        for (const double floor : {level / 4.0, level * 4.0}) {
            SCOPED_TRACE(testing::Message() << "floor " << floor);
            DLPartialRecord fitted = rec;
            DLPartialRecord middle{};
            DLResetMeasureCache(run.state(), rec.windowStart, rec.windowEnd);
            const int32_t fit = DLFitPartialVertex(run.state(), kRefinedFrame, &fitted, centre - 7.0f, centre + 7.0f,
                                                   &middle, static_cast<float>(floor));
            if (floor > level) {
                EXPECT_EQ(fit, kFitUnheard) << "a sine under the floor was fitted";
                EXPECT_EQ(fitted.amplitude, 0.0f) << "an unheard fit left a partial";
                EXPECT_EQ(middle.frequency, 0.0f) << "the middle was probed after the quarter points were unheard";
            } else {
                EXPECT_NE(fit, kFitUnheard) << "a sine above the floor was taken for nothing";
            }
        }
    }
}

TEST(BandLevelNear, TheLargerOfTheTwoSidesLowestLevels) {
    BandRing ring(5, 100.0f, 20.0f);
    const float saved = DLBandTable.binWidth;
    DLBandTable.binWidth = 20.0f;
    const float levels[5] = {5.0f, 7.0f, 9.0f, 4.0f, 8.0f};  // at 100, 120, 140, 160, 180 Hz
    for (uint32_t k = 0; k < 5; ++k) ring.Record(ring.F0(), k)->layers[0][1] = levels[k];
    EXPECT_EQ(DLBandLevelNear(ring.worker(), ring.F0(), 130.0f), 5.0f)
        << "lowest below (5) against lowest above (4): the larger wins";
    EXPECT_EQ(DLBandLevelNear(ring.worker(), ring.F0(), 1000.0f), -1.0f) << "no record near: -1";
    EXPECT_EQ(DLBandLevelNear(ring.worker(), ring.F0() - 1, 130.0f), 0.0f) << "a frame before the block gives 0";
    EXPECT_EQ(DLBandLevelNear(ring.worker(), ring.F0() + static_cast<int32_t>(DLBlockFrames + DLLookaheadFrames), 130.0f),
              0.0f)
        << "a frame past the look-ahead gives 0";
    DLBandTable.binWidth = saved;
}
