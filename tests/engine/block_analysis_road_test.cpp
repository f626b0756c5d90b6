// One synthetic block through the first analysis stages at 44100 and 48000 Hz: split into four bands,
// peak maps at two resolutions for a frame, a partial measured on its band and subtracted over three
// frames; and the stereo road, where left and right lose the partial and the mix is rebuilt from them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis_run_fixture.h"
#include "document/tracks/level_pitch_conversions.h"
#include "engine/analysis/measurement_windows.h"
#include "engine/analysis/peak_map.h"
#include "engine/analysis/sinusoid_measurement.h"
#include "engine/analysis/sinusoid_synthesis.h"
#include "engine/analysis/spectral_frames.h"
#include "engine/analysis/spectrum_bins.h"

namespace {

// Measurement, track points and energy checks all refer to this frame, so it needs two frames of
// signal before it and one after. With 512-sample frames it starts at sample 20480.
constexpr uint32_t kFrame = 40;

double Energy(const float* x, uint32_t from, uint32_t to) {
    // The range is half-open, and the sum is kept in double so that squares of samples in the
    // thousands do not lose small contributions.
    double sum = 0.0;
    for (uint32_t i = from; i < to; ++i) sum += static_cast<double>(x[i]) * x[i];
    return sum;
}

// Measures the partial at f Hz around kFrame on channel group c's band and returns it.
DLPartialRecord MeasureOnBand(DLBlockState* state, float f, uint32_t c) {
    DLPartialRecord r{};
    r.frequency = f;
    r.bandSelector = kChooseBandSelector;
    r.panSide = c;
    // The range depends on the frequency and must be filled in first, because the cache reset on
    // the next line takes its two ends.
    DLMeasureSampleRange(kFrame, 1, f, &r.windowStart, &r.windowEnd);
    DLResetMeasureCache(state, r.windowStart, r.windowEnd);
    DLMeasurePartial(state, kFrame, &r, 0, 0, 0);
    return r;
}

// Points for frames kFrame - 2 .. kFrame + 1 carrying layer 0 columns {left, right} of the measured
// partials, phases advanced frame by frame.
std::vector<DLPartialPoint> PointsFor(const DLPartialRecord& left, const DLPartialRecord& right, uint32_t frameSize,
                                      uint32_t rate) {
    std::vector<DLPartialPoint> points(4);
    const double w = 2.0 * M_PI * left.frequency / rate;
    for (uint32_t i = 0; i < points.size(); ++i) {
        // Point 2 stands for kFrame, where the phase was measured, so its advance is zero and
        // earlier points run backwards. At 1000 Hz, 44100 Hz and 512 samples a frame, one step is
        // 11.61 turns, which wraps to 0.61 of a turn.
        const double advance = w * frameSize * (static_cast<double>(i) - 2.0);
        DLPartialLayer& layer = points[i].layers[0];
        // Both columns rely on this one frequency; the right record contributes only its amplitude
        // and phase.
        layer.frequency[0] = left.frequency;
        layer.amplitude[0] = DLCompressAmplitude(left.amplitude);
        layer.amplitude[1] = DLCompressAmplitude(right.amplitude);
        layer.phase[0] = static_cast<float>(WrapPhase(left.phase + advance));
        layer.phase[1] = static_cast<float>(WrapPhase(right.phase + advance));
    }
    return points;
}

}  // namespace

TEST(BlockAnalysisRoad, BandsPeakMapsMeasurementAndSubtraction) {
    for (uint32_t rate : {44100u, 48000u}) {
        SCOPED_TRACE(rate);
        AnalysisRun run(rate);
        // The three sines add up in the same input buffer, and the split must come after the last
        // of them.
        run.FillSine(0, 4000.0f, 440.0, 0.2);
        run.FillSine(0, 3000.0f, 1000.0, 1.0);
        run.FillSine(0, 2000.0f, 5000.0, 2.0);
        DLSplitIntoBands(run.state());

        DLFftPlan* plans[2] = {nullptr, nullptr};
        // This call takes a position in samples, while the row lookup below takes the frame
        // number.
        DLMeasureFrameSpectrum(run.state(), 0, static_cast<int32_t>(kFrame * run.frameSize()), plans);
        const DLSpectrumBin* row = DLFrameBinRow(run.state(), 0, static_cast<int32_t>(kFrame));
        const float width = static_cast<float>(rate) / (2.0f * DLRunBinCount);
        for (float f : {440.0f, 1000.0f, 5000.0f}) {
            // Cell m is taken to lie at (m + 1) * width, hence the minus one. If f / width is
            // 20.3, cell is 19 and cells 18 to 20 are searched. A frequency under 1.5 widths would
            // make cell - 1 wrap around.
            const uint32_t cell = static_cast<uint32_t>(f / width + 0.5f) - 1;
            float best = 0.0f;
            float bestFrequency = 0.0f;
            for (uint32_t m = cell - 1; m <= cell + 1; ++m) {
                if (row[m].amplitude > best) {
                    best = row[m].amplitude;
                    bestFrequency = row[m].frequency;
                }
            }
            EXPECT_NEAR(bestFrequency, f, width) << "no peak-map cell near " << f << " Hz";
        }
        DLFreeFftPlan(plans[0]);
        DLFreeFftPlan(plans[1]);

        const DLPartialRecord r = MeasureOnBand(run.state(), 1000.0f, 0);
        EXPECT_NEAR(r.amplitude, 3000.0f, 90.0f) << "the 1000 Hz partial's amplitude was not measured";
        std::vector<DLPartialPoint> points = PointsFor(r, r, run.frameSize(), rate);
        DLPartialTrack track{};
        track.points = points.data();
        track.pointCount = static_cast<uint16_t>(points.size());
        track.startFrame = static_cast<int16_t>(kFrame - 2);

        // The band also carries the 440 Hz sine; only what is left besides it counts.
        const uint32_t band = DLBandForFrequency(1, 1000.0f);
        // Slot 0 holds the undivided input, so band b sits in slot b + 1.
        const float* signal = run.state()->bandSignals[0].slots[band + 1];
        const uint32_t d = DLBandFilters[band].decimation;
        auto energyBeside440 = [&]() {
            double sum = 0.0;
            for (uint32_t i = kFrame * run.frameSize() / d; i < (kFrame + 1) * run.frameSize() / d; ++i) {
                // Band sample i corresponds to input sample i * d. The reference repeats the 440
                // Hz sine's level and phase from the fill above, so changing either there means
                // changing it here.
                const double rest = signal[i] - 4000.0 * std::sin(2.0 * M_PI * 440.0 * i * d / rate + 0.2);
                sum += rest * rest;
            }
            return sum;
        };
        const double before = energyBeside440();
        // Frame 39 uses point 1 and frame 41 uses point 3, so every subtracted frame also has a
        // point before it. Energy is compared in frame 40 alone, once both its neighbours are
        // done.
        for (uint32_t frame = kFrame - 1; frame <= kFrame + 1; ++frame) {
            DLSubtractPartial(run.state()->run, run.state()->bandSignals, &track, frame, 0, 1, 0, 0, 0, 0);
        }
        const double after = energyBeside440();
        EXPECT_LT(after, before / 20.0) << "subtraction left " << after / before << " of the partial's energy";
    }
}

TEST(BlockAnalysisRoad, StereoSubtractionRebuildsTheMix) {
    AnalysisRun run(44100, 3);
    // Group 0 is the mix, 1 the left and 2 the right; the code below indexes all three.
    ASSERT_EQ(run.state()->channelGroupCount, 3u);
    run.FillSine(1, 4000.0f, 1000.0, 0.3);
    run.FillSine(2, 2000.0f, 1000.0, 0.3);
    float* mix = run.state()->bandSignals[0].slots[0];
    for (uint32_t n = 0; n < DLBlockBufferSamples; ++n) {
        // Both sides share phase 0.3, so the mix carries the partial at (4000 + 2000) / 2 = 3000.
        // It has to be written before the split to reach the mix's bands.
        mix[n] = 0.5f * (run.state()->bandSignals[1].slots[0][n] + run.state()->bandSignals[2].slots[0][n]);
    }
    DLSplitIntoBands(run.state());
    // Both sides are measured before anything is subtracted, since subtraction changes the band
    // signals in place.
    const DLPartialRecord left = MeasureOnBand(run.state(), 1000.0f, 1);
    const DLPartialRecord right = MeasureOnBand(run.state(), 1000.0f, 2);
    EXPECT_NEAR(left.amplitude, 4000.0f, 120.0f) << "left amplitude wrong";
    EXPECT_NEAR(right.amplitude, 2000.0f, 60.0f) << "right amplitude wrong";
    std::vector<DLPartialPoint> points = PointsFor(left, right, run.frameSize(), 44100);
    DLPartialTrack track{};
    track.points = points.data();
    track.pointCount = static_cast<uint16_t>(points.size());
    track.startFrame = static_cast<int16_t>(kFrame - 2);

    const float* leftBand = run.state()->bandSignals[1].slots[4];
    const float* rightBand = run.state()->bandSignals[2].slots[4];
    const float* mixBand = run.state()->bandSignals[0].slots[4];
    // The slot, frame size and decimation are fixed for 1000 Hz at 44100 Hz, giving band samples
    // 2560 up to but not including 2624.
    const uint32_t from = kFrame * 512 / 8;
    const uint32_t to = (kFrame + 1) * 512 / 8;
    const double leftBefore = Energy(leftBand, from, to);
    const double rightBefore = Energy(rightBand, from, to);
    for (uint32_t frame = kFrame - 1; frame <= kFrame + 1; ++frame) {
        DLSubtractPartial(run.state()->run, run.state()->bandSignals, &track, frame, 0, 1, 0, 0, 0,
                          kSubtractRebuildMix);
    }
    EXPECT_LT(Energy(leftBand, from, to), leftBefore / 3.0) << "left kept its partial";
    EXPECT_LT(Energy(rightBand, from, to), rightBefore / 3.0) << "right kept its partial";
    for (uint32_t i = from; i < to; ++i) {
        // A mix left as it was would still hold the partial that the sides have lost, so
        // near-exact equality shows it was recomputed from the reduced sides.
        ASSERT_FLOAT_EQ(mixBand[i], 0.5f * (leftBand[i] + rightBand[i])) << "mix not rebuilt at sample " << i;
    }
}
