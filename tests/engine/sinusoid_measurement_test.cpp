// Sinusoid measurement: window lengths and band choice by frequency, a sinusoid of known amplitude
// and phase measured on the input and on its band (plain and windowed), the unchirped path against
// a chirped one whose increments vanish, a change in any frame of a long window taking the chirped
// path, two channels measured together against one after the other, a phase left at the window's start
// and carried on afterwards against one carried by the measurement, windowed energies of several
// channels in one pass against one channel at a time, a windowed energy against the stretched window
// worked out sample by sample, the lone passes' kept windows kept apart from the asked ones', the
// parabola fit's vertex and clamps, and the phase accumulator's rounding against std::llround.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "analysis_run_fixture.h"
#include "engine/analysis/analysis_internal.h"
#include "engine/analysis/kept_window_weights.h"
#include "engine/analysis/measurement_windows.h"
#include "engine/analysis/sinusoid_measurement.h"

namespace {

constexpr uint32_t kMeasuredFrame = 40;

// A partial record at f Hz whose window is the kind-1 window around kMeasuredFrame; the cache is reset to it.
DLPartialRecord PartialAround(DLBlockState* state, float f, int32_t selector) {
    DLPartialRecord r{};
    r.frequency = f;
    r.bandSelector = selector;
    DLMeasureSampleRange(kMeasuredFrame, 1, f, &r.windowStart, &r.windowEnd);
    DLResetMeasureCache(state, r.windowStart, r.windowEnd);
    return r;
}

}  // namespace

TEST(MeasurementWindows, LengthsAndBandsFollowTheFrequency) {
    AnalysisRun run(44100);
    struct LengthRow {
        uint32_t kind;
        float f;
        uint32_t length;
    };
    const LengthRow lengths[] = {{0, 21.0f, 6615}, {1, 1000.0f, 1103}, {1, 0.0f, 0}, {1, 100.0f, 1544}, {0, 2000.0f, 1103}};
    for (const LengthRow& row : lengths) {
        SCOPED_TRACE(testing::Message() << "kind " << row.kind << ", " << row.f << " Hz");
        EXPECT_EQ(DLMeasureWindowLength(row.kind, row.f), row.length) << "window length wrong";
    }
    struct BandRow {
        float f;
        uint32_t band;
    };
    const BandRow bands[] = {{2000.0f, 3}, {2120.0f, 2}, {20000.0f, 0}, {4800.0f, 2}, {5000.0f, 1}};
    for (const BandRow& row : bands) {
        SCOPED_TRACE(testing::Message() << row.f << " Hz");
        EXPECT_EQ(DLBandForFrequency(1, row.f), row.band) << "wrong band chosen";
    }
    EXPECT_EQ(DLBandForFrequency(0, 2000.0f), 4u) << "a disabled choice does not give the input copy";

    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t first = 0;
    uint32_t last = 0;
    DLMeasureFrameRange(kMeasuredFrame, 1, 1000.0f, &start, &end, &first, &last);
    EXPECT_EQ(start, kMeasuredFrame * 512 + 256 - 551) << "window not centred on the frame";
    EXPECT_EQ(end, start + 1103) << "window end wrong";
    EXPECT_EQ(first, start / 512) << "first frame wrong";
    EXPECT_EQ(last, (end + 511) / 512) << "end frame wrong";
    DLMeasureSampleRange(0, 0, 21.0f, &start, &end);
    EXPECT_EQ(start, 0u) << "a window before the buffer did not start at 0";
}

TEST(SinusoidMeasurement, KnownSinusoidGivesItsAmplitudePhaseAndEnergy) {
    struct Row {
        const char* name;
        int32_t selector;
        uint32_t windowed;
    };
    const Row rows[] = {{"input", -1, 0}, {"input, windowed", -1, 1}, {"band", kChooseBandSelector, 0},
                        {"band, windowed", kChooseBandSelector, 1}};
    const double f = 1000.0;
    const float amplitude = 5000.0f;
    const double phase0 = 0.5;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnalysisRun run(44100);
        run.FillSine(0, amplitude, f, phase0);
        DLSplitIntoBands(run.state());
        DLPartialRecord r = PartialAround(run.state(), static_cast<float>(f), row.selector);
        EXPECT_EQ(DLMeasurePartial(run.state(), kMeasuredFrame, &r, row.windowed, 0, 0), 1.0) << "the partial was not found";
        EXPECT_NEAR(r.amplitude, amplitude, 0.02 * amplitude) << "measured amplitude wrong";
        // A band reads its window from its own sample grid, up to D - 1 full-rate samples before the
        // window's start (one sample here, 0.14 rad at 1 kHz): the phase is still the frame's own.
        const double expectedPhase = WrapPhase(phase0 + 2.0 * M_PI * f * (kMeasuredFrame * 512) / 44100.0);
        double error = std::fabs(r.phase - expectedPhase);
        error = std::min(error, 2.0 * M_PI - error);
        EXPECT_LT(error, 0.02) << "phase at the frame's first sample is off by " << error << " rad";
        if (row.windowed == 0) {
            const double energy = amplitude * amplitude * 0.5 * 1103.0;
            EXPECT_NEAR(r.score, energy, 0.04 * energy) << "score is not the sinusoid's energy";
        }
        EXPECT_EQ(r.savedWindowStart, r.windowStart) << "the window was not saved";
    }
}

TEST(SinusoidMeasurement, UnchirpedPathMatchesAChirpWithVanishingIncrements) {
    AnalysisRun run(44100);
    run.FillSine(0, 3000.0f, 1500.0, 2.0);
    DLSplitIntoBands(run.state());
    DLPartialRecord plain = PartialAround(run.state(), 1500.0f, kChooseBandSelector);
    DLPartialRecord chirped = plain;
    chirped.frequencyChanges[0] = 1e-30;  // takes the chirped path, changes nothing measurable
    DLMeasurePartial(run.state(), kMeasuredFrame, &plain, 0, 0, 0);
    DLMeasurePartial(run.state(), kMeasuredFrame, &chirped, 0, 0, 0);
    EXPECT_NEAR(plain.phase, chirped.phase, 1e-4) << "the two correlation paths disagree on the phase";
    EXPECT_NEAR(plain.amplitude, chirped.amplitude, 1e-2) << "the two correlation paths disagree on the amplitude";

    double residuals[4];
    DLQuadratureResiduals(run.state(), plain.windowStart, plain.windowEnd, &plain, plain.frequencyChanges,
                          residuals, kMeasuredFrame, -1, 0, 1500.0f, 0.0f);
    EXPECT_NEAR((residuals[0] + residuals[2]) / 2.0, (residuals[1] + residuals[3]) / 2.0, 1.0)
        << "sine and cosine residuals do not share their mean energy";
}

TEST(SinusoidMeasurement, AFrequencyChangeInAnyFrameOfTheWindowBendsTheMeasurement) {
    // The long window of a low peak: a change in its first frame, in a middle one and in the last one
    // whose change still acts inside it (a frame's change acts from the next frame on) must each take
    // the chirped path and move the measurement off the steady one.
    AnalysisRun run(44100);
    const float f = 21.0f;
    run.FillSine(0, 3000.0f, f, 2.0);
    DLSplitIntoBands(run.state());
    DLPartialRecord steady{};
    steady.frequency = f;
    steady.bandSelector = kChooseBandSelector;
    DLMeasureSampleRange(kMeasuredFrame, 0, f, &steady.windowStart, &steady.windowEnd);
    DLResetMeasureCache(run.state(), steady.windowStart, steady.windowEnd);
    const uint32_t frames = (steady.windowEnd - 1) / run.frameSize() - steady.windowStart / run.frameSize() + 1;
    ASSERT_GE(frames, 10u) << "the window is too short to reach the changes past the first eight frames";
    DLPartialRecord plain = steady;
    DLMeasurePartial(run.state(), kMeasuredFrame, &plain, 0, 0, 0);
    ASSERT_GT(plain.score, 0.0) << "the steady sinusoid was not measured";
    for (const uint32_t frame : {0u, frames / 2, frames - 2}) {
        SCOPED_TRACE(testing::Message() << "change in frame " << frame << " of " << frames);
        DLPartialRecord bent = steady;
        // About 10 Hz more within one frame, and on from there.
        bent.frequencyChanges[frame] = 2.0 * M_PI * 10.0 / run.rate() / run.frameSize();
        DLMeasurePartial(run.state(), kMeasuredFrame, &bent, 0, 0, 0);
        EXPECT_GT(std::fabs(bent.score - plain.score), 1e-3 * plain.score)
            << "the change was not applied (the window was taken as unchirped)";
    }
}

TEST(SinusoidMeasurement, PairedChannelsMeasureAsOneAfterTheOther) {
    // Left and right carry different mixes, so any crossed signal, sum, step or phase shows in the results.
    AnalysisRun run(44100, 3);
    run.FillSine(1, 5000.0f, 1000.0, 0.5);
    run.FillSine(1, 700.0f, 1013.0, 1.0);
    run.FillSine(2, 2000.0f, 1000.0, 2.0);
    run.FillSine(2, 1500.0f, 987.0, 4.0);
    DLSplitIntoBands(run.state());
    struct Row {
        const char* name;
        int32_t selector;
        uint32_t windowed;
        uint32_t useCopy;
        double change;          // frequency change of the window's frames (0: unchirped)
        float secondFrequency;  // of the right partial (1000: alike)
        double secondChange;
    };
    const Row rows[] = {{"input, windowed", -1, 1, 0, 0.0, 1000.0f, 0.0},
                        {"band, plain", kChooseBandSelector, 0, 0, 0.0, 1000.0f, 0.0},
                        {"band, phase on the copy", kChooseBandSelector, 1, 1, 0.0, 1000.0f, 0.0},
                        {"band, chirped", kChooseBandSelector, 1, 0, 2e-7, 1000.0f, 2e-7},
                        {"input, chirped", -1, 0, 0, -3e-7, 1000.0f, -3e-7},
                        {"unlike frequencies", -1, 1, 0, 0.0, 1002.0f, 0.0},
                        {"unlike chirps", kChooseBandSelector, 1, 0, 2e-7, 1003.0f, -1e-7},
                        {"one chirped, one not", -1, 1, 0, 0.0, 1000.0f, 1e-7}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DLPartialRecord left = PartialAround(run.state(), 1000.0f, row.selector);
        if (row.selector == kChooseBandSelector) left.bandSelector = static_cast<int32_t>(DLBandForFrequency(1, 1000.0f));
        for (double& change : left.frequencyChanges) change = row.change;
        left.panSide = 1;
        DLPartialRecord right = left;
        right.panSide = 2;
        right.frequency = row.secondFrequency;
        for (double& change : right.frequencyChanges) change = row.secondChange;
        DLPartialRecord pairedLeft = left;
        DLPartialRecord pairedRight = right;
        DLMeasurePartial(run.state(), kMeasuredFrame, &left, row.windowed, row.useCopy, 0);
        DLMeasurePartial(run.state(), kMeasuredFrame, &right, row.windowed, row.useCopy, 0);
        DLMeasurePartialPair(run.state(), kMeasuredFrame, &pairedLeft, &pairedRight, row.windowed, row.useCopy, 0);
        const DLPartialRecord* alone[2] = {&left, &right};
        const DLPartialRecord* paired[2] = {&pairedLeft, &pairedRight};
        for (uint32_t k = 0; k < 2; ++k) {
            SCOPED_TRACE(k == 0 ? "left" : "right");
            EXPECT_EQ(paired[k]->phase, alone[k]->phase) << "the phase differs from a lone measurement";
            EXPECT_EQ(paired[k]->amplitude, alone[k]->amplitude) << "the amplitude differs from a lone measurement";
            EXPECT_EQ(paired[k]->score, alone[k]->score) << "the score differs from a lone measurement";
            EXPECT_EQ(paired[k]->frequency, alone[k]->frequency) << "the frequency differs from a lone measurement";
            EXPECT_EQ(paired[k]->savedWindowEnd, alone[k]->savedWindowEnd) << "the window was not saved";
        }
        EXPECT_GT(left.amplitude, 0.0f) << "the left partial was not found";
        EXPECT_NE(left.amplitude, right.amplitude) << "the two channels were not told apart";
    }
}

TEST(SinusoidMeasurement, APhaseLeftAtTheWindowStartCarriesOnToTheFramesPhase) {
    // A measurement that leaves the phase at its window's first sample, carried on afterwards, gives the
    // phase (and everything else) of one that carries it itself, alone and in pairs: on the input, on a
    // decimated band (whose window starts on its own sample grid), chirped, and on a long low window
    // that starts several frames before the measured one.
    AnalysisRun run(44100, 3);
    run.FillSine(1, 5000.0f, 1000.0, 0.5);
    run.FillSine(1, 3000.0f, 97.0, 1.0);
    run.FillSine(2, 2000.0f, 1000.0, 2.0);
    run.FillSine(2, 4000.0f, 97.0, 4.0);
    DLSplitIntoBands(run.state());
    struct Row {
        const char* name;
        float f;
        uint32_t kind;  // of the window: 1 short, 0 long
        int32_t selector;
        double change;  // frequency change of the window's frames (0: unchirped)
    };
    const Row rows[] = {{"input", 1000.0f, 1, -1, 0.0},
                        {"band", 1000.0f, 1, kChooseBandSelector, 0.0},
                        {"band, chirped", 1000.0f, 1, kChooseBandSelector, 2e-7},
                        {"long low window, band", 97.0f, 0, kChooseBandSelector, 0.0},
                        {"long low window, input, chirped", 97.0f, 0, -1, -1e-8}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DLPartialRecord left{};
        left.frequency = row.f;
        left.bandSelector =
            row.selector == kChooseBandSelector ? static_cast<int32_t>(DLBandForFrequency(1, row.f)) : row.selector;
        DLMeasureSampleRange(kMeasuredFrame, row.kind, row.f, &left.windowStart, &left.windowEnd);
        DLResetMeasureCache(run.state(), left.windowStart, left.windowEnd);
        for (double& change : left.frequencyChanges) change = row.change;
        left.panSide = 1;
        DLPartialRecord right = left;
        right.panSide = 2;
        right.frequency = row.f * 1.002f;

        DLPartialRecord carried[2] = {left, right};
        DLPartialRecord atStart[2] = {left, right};
        DLMeasurePartial(run.state(), kMeasuredFrame, &carried[0], 1, 0, 0);
        DLMeasurePartial(run.state(), kMeasuredFrame, &carried[1], 1, 0, 0);
        DLMeasurePartialPair(run.state(), kMeasuredFrame, &atStart[0], &atStart[1], 1, 0, 0, DLPhaseAt::kWindowStart);
        DLPartialRecord alone = left;
        DLMeasurePartial(run.state(), kMeasuredFrame, &alone, 1, 0, 0, DLPhaseAt::kWindowStart);
        EXPECT_EQ(alone.phase, atStart[0].phase) << "a lone measurement and a pair leave different phases";
        ASSERT_GT(carried[0].amplitude, 0.0f) << "the partial was not found";
        if (row.kind == 0) {
            EXPECT_GT(std::fabs(atStart[0].phase - carried[0].phase), 1e-3)
                << "the window starts frames before the measured one, yet its phase is the frame's";
        }
        for (uint32_t k = 0; k < 2; ++k) {
            SCOPED_TRACE(k == 0 ? "left" : "right");
            EXPECT_EQ(atStart[k].amplitude, carried[k].amplitude) << "the amplitude depends on where the phase is left";
            EXPECT_EQ(atStart[k].score, carried[k].score) << "the score depends on where the phase is left";
            EXPECT_EQ(atStart[k].frequency, carried[k].frequency) << "the frequency depends on where the phase is left";
            DLCarryPhaseToFrame(&atStart[k], kMeasuredFrame, atStart[k].frequency);
            EXPECT_EQ(atStart[k].phase, carried[k].phase) << "the phase carried on afterwards is not the measured one";
        }
    }
}

TEST(SinusoidMeasurement, WindowedEnergiesOfSeveralChannelsMatchLoneMeasurements) {
    // Three different signals, so a crossed channel, slot or window shows in the results.
    AnalysisRun run(44100, 3);
    run.FillSine(0, 3000.0f, 440.0, 0.3);
    run.FillSine(1, 5000.0f, 1000.0, 0.5);
    run.FillSine(1, 700.0f, 3013.0, 1.0);
    run.FillSine(2, 2000.0f, 1000.0, 2.0);
    run.FillSine(2, 1500.0f, 187.0, 4.0);
    DLSplitIntoBands(run.state());
    DLBlockState* state = run.state();
    struct Row {
        const char* name;
        int32_t selector;
        uint32_t frame;
        float f;            // sets the window's length
        int32_t shift;      // moves the window off its frame (the middle outside the range when large)
        uint32_t mask;      // the channels measured together
        int32_t aloneFirst; // a channel measured alone beforehand (-1 none): it stays as it was
    };
    const int32_t lowBand = static_cast<int32_t>(DLBandForFrequency(1, 200.0f));
    const int32_t highBand = static_cast<int32_t>(DLBandForFrequency(1, 3000.0f));
    const Row rows[] = {{"input, three channels", -1, kMeasuredFrame, 1000.0f, 0, 0b111u, -1},
                        {"input, the two sides", -1, kMeasuredFrame, 1000.0f, 0, 0b110u, -1},
                        {"low band, the two sides", lowBand, kMeasuredFrame, 200.0f, 0, 0b110u, -1},
                        {"high band, mix and left", highBand, kMeasuredFrame + 3, 3000.0f, 0, 0b011u, -1},
                        {"input copy, three channels", 4, kMeasuredFrame, 1000.0f, 0, 0b111u, -1},
                        {"window off its frame", -1, kMeasuredFrame, 1000.0f, 600, 0b111u, -1},
                        {"one side measured before", -1, kMeasuredFrame, 1000.0f, 0, 0b110u, 1},
                        {"a single channel", lowBand, kMeasuredFrame, 200.0f, 0, 0b100u, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        uint32_t start = 0;
        uint32_t end = 0;
        DLMeasureSampleRange(row.frame, 1, row.f, &start, &end);
        start += static_cast<uint32_t>(row.shift);
        end += static_cast<uint32_t>(row.shift);
        const uint32_t slot = DLMeasureSlot(row.selector);
        ASSERT_NE(state->bandSignals[0].slots[slot], nullptr);
        const uint32_t d = slot >= 1 && slot <= 4 ? DLBandFilters[slot - 1].decimation : 1;
        const uint32_t first = start / d;
        const uint32_t count = end / d - first;

        // One channel at a time: each energy, mean weight and windowed copy.
        DLResetMeasureCache(state, start, end);
        double energy[3] = {};
        float weight[3] = {};
        std::vector<float> copies[3];
        for (uint32_t c = 0; c < 3; ++c) {
            energy[c] = DLMeasureEnergy(state, c, slot, row.frame, 1);
            weight[c] = state->measureCache[c][slot].meanWeight;
            const float* copy = state->windowedSignals[c].slots[slot];
            copies[c].assign(copy + first, copy + first + count);
        }
        ASSERT_NE(energy[1], energy[2]) << "the fixture's channels are alike";

        DLResetMeasureCache(state, start, end);
        for (uint32_t c = 0; c < 3; ++c) std::memset(state->windowedSignals[c].slots[slot] + first, 0, count * sizeof(float));
        if (row.aloneFirst >= 0) DLMeasureEnergy(state, static_cast<uint32_t>(row.aloneFirst), slot, row.frame, 1);
        DLMeasureWindowedGroups(state, slot, row.frame, row.mask);
        for (uint32_t c = 0; c < 3; ++c) {
            SCOPED_TRACE(testing::Message() << "channel " << c);
            const DLMeasureCacheEntry& entry = state->measureCache[c][slot];
            const bool measured = (row.mask & (1u << c)) != 0 || static_cast<int32_t>(c) == row.aloneFirst;
            EXPECT_EQ(entry.windowedComputed != 0, measured) << "the wrong channels were measured";
            if (!measured) continue;
            EXPECT_EQ(entry.windowedEnergy, energy[c]) << "the energy differs from a lone measurement";
            EXPECT_EQ(entry.meanWeight, weight[c]) << "the mean weight differs from a lone measurement";
            EXPECT_EQ(entry.frame, row.frame);
            EXPECT_EQ(std::memcmp(state->windowedSignals[c].slots[slot] + first, copies[c].data(), count * sizeof(float)), 0)
                << "the windowed copy differs from a lone measurement";
            // Once measured, the channel's energy is read from the cache.
            EXPECT_EQ(DLMeasureEnergy(state, c, slot, row.frame, 1), energy[c]);
        }
    }
}

TEST(SinusoidMeasurement, WindowedEnergyFollowsTheStretchedWindowWhereverItsMiddleLies) {
    // The window's left half is stretched over the samples before the frame's middle and its right half
    // over the rest; a range that does not hold the middle keeps the left half's step throughout, and a
    // position past either end of the table reads the end. Worked out here sample by sample, in the
    // same order, for ranges around, before and after the middle, for tiny ones and for odd lengths on
    // either side of the middle. Each row measures the mix alone first, keeping the window's weights,
    // and then the two sides together, as the re-estimation does (the sides read the kept weights), and
    // one row measures the range of the row before it around the next frame (the weights kept there do
    // not fit it). A range of the first row's shape around the next frame reads the weights kept for the
    // first, and one of its length with the middle elsewhere in it must not.
    AnalysisRun run(44100, 3);
    run.FillSine(0, 3000.0f, 440.0, 0.3);
    run.FillSine(1, 5000.0f, 1000.0, 0.5);
    run.FillSine(2, 2000.0f, 187.0, 2.0);
    DLBlockState* state = run.state();
    const int64_t frameSize = run.frameSize();
    const uint32_t m = static_cast<uint32_t>(frameSize * kMeasuredFrame + frameSize / 2);
    const uint32_t next = m + static_cast<uint32_t>(frameSize);
    struct Row {
        const char* name;
        uint32_t start;
        uint32_t end;
        uint32_t frame = kMeasuredFrame;
    };
    const Row rows[] = {{"around the middle", m - 500, m + 700},
                        {"starting on the middle", m, m + 300},
                        {"ending on the middle", m - 300, m},
                        {"ending just past the middle", m - 300, m + 1},
                        {"all after the middle", m + 200, m + 900},
                        {"all before the middle", m - 1400, m - 900},
                        {"one sample on the middle", m, m + 1},
                        {"two samples before the middle", m - 2, m},
                        {"odd lengths on both sides of the middle", m - 301, m + 302},
                        {"the range before, around the next frame", m - 301, m + 302, kMeasuredFrame + 1},
                        {"an odd length before the middle", m - 1401, m - 900},
                        {"the first row's shape around the next frame", next - 500, next + 700, kMeasuredFrame + 1},
                        {"the first row's length, the middle elsewhere", m - 600, m + 600},
                        {"six samples around the middle", m - 3, m + 3}};
    ASSERT_NE(DLAnalysisWindowTable, nullptr);
    const int64_t tableLength = DLAnalysisWindowLength;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int64_t middle = frameSize * row.frame + frameSize / 2;
        const int64_t n = row.end - row.start;
        const int64_t left = std::max<int64_t>(middle - row.start, n / 2);
        const int64_t right = std::max<int64_t>(row.end - middle, n / 2);
        const float halfTable = static_cast<float>(tableLength / 2 - 1);
        const float leftStep = halfTable / static_cast<float>(left);
        const float rightStep = halfTable / static_cast<float>(right);
        double energy[3] = {};
        std::vector<float> copy[3];
        double weights = 0.0;
        double position = static_cast<double>(static_cast<float>(tableLength / 2) +
                                              leftStep * static_cast<float>(row.start - middle - 1) + 0.5001f);
        double step = leftStep;
        for (uint32_t i = row.start; i < row.end; ++i) {
            if (i == middle) step = rightStep;
            position += step;
            const int64_t index = std::clamp<int64_t>(static_cast<int64_t>(position), 0, tableLength - 1);
            const double w = DLAnalysisWindowTable[index];
            weights += w;
            for (uint32_t c = 0; c < 3; ++c) {
                const float* x = state->bandSignals[c].slots[0];
                ASSERT_NE(x, nullptr);
                copy[c].push_back(static_cast<float>(w * x[i]));
                energy[c] += static_cast<double>(x[i]) * x[i] * w;
            }
        }
        DLResetMeasureCache(state, row.start, row.end);
        DLMeasureWindowedGroups(state, 0, row.frame, 0b001u, true);
        DLMeasureWindowedGroups(state, 0, row.frame, 0b110u);
        for (uint32_t c = 0; c < 3; ++c) {
            SCOPED_TRACE(testing::Message() << "channel " << c);
            const DLMeasureCacheEntry& entry = state->measureCache[c][0];
            ASSERT_NE(entry.windowedComputed, 0);
            EXPECT_EQ(entry.windowedEnergy, energy[c]);
            EXPECT_EQ(entry.meanWeight, static_cast<float>(weights) / static_cast<float>(n));
            EXPECT_EQ(std::memcmp(state->windowedSignals[c].slots[0] + row.start, copy[c].data(),
                                  copy[c].size() * sizeof(float)),
                      0)
                << "the windowed copy differs";
        }
    }
}

TEST(SinusoidMeasurement, PassesNotAskedToKeepTheirWeightsKeepThemApart) {
    // The peaks stage's and the segmentation's lone windowed passes keep their windows among their own,
    // so that their many lengths never push out the re-estimation's (asked to keep theirs), and a lone
    // pass over a range of a kept shape reads it with the bits of the pass that stepped through the table.
    AnalysisRun run(44100, 3);
    run.FillSine(0, 3000.0f, 440.0, 0.3);
    run.FillSine(1, 5000.0f, 1000.0, 0.5);
    DLBlockState* state = run.state();
    const int64_t frameSize = run.frameSize();
    const uint32_t m = static_cast<uint32_t>(frameSize * kMeasuredFrame + frameSize / 2);
    DLResetMeasureCache(state, m - 500, m + 700);
    DLMeasureWindowedGroups(state, 0, kMeasuredFrame, 0b001u, true);
    DLKeptWindowWeights& asked = DLKeptWindowWeights::OfThread();
    DLKeptWindowWeights& unasked = DLKeptWindowWeights::OfThreadUnasked();
    ASSERT_NE(asked.Find(1200, 500), nullptr);
    // More lone passes of other lengths than the asked passes keep windows.
    constexpr uint32_t kLengths = 24;
    for (uint32_t k = 0; k < kLengths; ++k) {
        SCOPED_TRACE(testing::Message() << "a lone pass over " << 400 + 2 * k << " samples");
        const uint32_t start = m - 200 - k;
        const uint32_t end = m + 200 + k;
        DLResetMeasureCache(state, start, end);
        const double stepped = DLMeasureEnergy(state, 1, 0, kMeasuredFrame, 1);
        const float steppedWeight = state->measureCache[1][0].meanWeight;
        const std::vector<float> steppedCopy(state->windowedSignals[1].slots[0] + start,
                                             state->windowedSignals[1].slots[0] + end);
        ASSERT_NE(unasked.Find(end - start, m - start), nullptr) << "the lone pass kept no window";
        EXPECT_EQ(asked.Find(end - start, m - start), nullptr) << "the lone pass kept its window among the asked";
        std::fill(state->windowedSignals[1].slots[0] + start, state->windowedSignals[1].slots[0] + end, 0.0f);
        DLResetMeasureCache(state, start, end);
        EXPECT_EQ(DLMeasureEnergy(state, 1, 0, kMeasuredFrame, 1), stepped);
        EXPECT_EQ(state->measureCache[1][0].meanWeight, steppedWeight);
        EXPECT_EQ(std::memcmp(state->windowedSignals[1].slots[0] + start, steppedCopy.data(),
                              steppedCopy.size() * sizeof(float)),
                  0)
            << "the windowed copy read from the kept window differs";
    }
    EXPECT_NE(asked.Find(1200, 500), nullptr) << "the lone passes pushed out the asked passes' window";
    EXPECT_NE(unasked.Find(400, 200), nullptr) << "the lone passes' own store keeps fewer than their lengths";
}

TEST(SinusoidMeasurement, SilenceGivesNoPartial) {
    AnalysisRun run(44100);
    DLSplitIntoBands(run.state());
    DLPartialRecord r = PartialAround(run.state(), 440.0f, kChooseBandSelector);
    EXPECT_EQ(DLMeasurePartial(run.state(), kMeasuredFrame, &r, 0, 0, 0), 0.0) << "silence measured as a partial";
    EXPECT_EQ(r.amplitude, 0.0f) << "silence has an amplitude";
    EXPECT_EQ(r.score, 0.0) << "silence has a score";
}

TEST(ParabolaFit, VertexAndClamps) {
    const double x[3] = {1.0, 2.0, 3.0};
    const double y[3] = {2.0, 5.0, 10.0};  // x^2 + 1
    double coef[3];
    DLFitParabola(x, y, coef);
    EXPECT_NEAR(coef[0], 1.0, 1e-12) << "k2 wrong";
    EXPECT_NEAR(coef[1], 0.0, 1e-12) << "k1 wrong";
    EXPECT_NEAR(coef[2], 1.0, 1e-12) << "k0 wrong";
    EXPECT_NEAR(DLParabolaValue(coef, 0, 3.0), 10.0, 1e-12) << "value in mode 0 wrong";
    EXPECT_NEAR(DLParabolaValue(coef, 1, 3.0), -9.0, 1e-12) << "value in the other mode wrong";
    double minimum = 0.0;
    EXPECT_EQ(DLParabolaVertex(coef, &minimum), 0.0f) << "vertex at 0 not kept";
    EXPECT_NEAR(minimum, 1.0, 1e-12) << "minimum wrong";
    const double high[3] = {1.0, -100000.0, 0.0};  // vertex at 50000
    EXPECT_EQ(DLParabolaVertex(high, &minimum), 32767.0f) << "vertex above full scale not clamped";
    const double downward[3] = {-1.0, -2.0, 0.0};  // opens downward, vertex at -1
    EXPECT_EQ(DLParabolaVertex(downward, &minimum), 0.0f) << "downward fit not clamped to the bound it lands on";
}

// The accumulator of a phase must be the integer std::llround gives for every input: a step or start
// one unit apart moves every later table read of a correlation.
TEST(PhaseAccumulator, RoundsAsLlroundForEveryInput) {
    const auto reference = [](double radians) {
        return static_cast<uint64_t>(std::llround(radians * kPhaseUnitsPerRadian));
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double two52 = 4503599627370496.0;
    const double two63 = 9223372036854775808.0;
    std::vector<double> inputs = {0.0, -0.0, 1e-300, -1e-300, std::numeric_limits<double>::denorm_min(), 1.0,
                                  -1.0, 3.141592653589793, -3.141592653589793, kPhaseLift, -kPhaseLift,
                                  kPhaseLift + 6.283185307179586, 1e300, -1e300, inf, -inf,
                                  std::numeric_limits<double>::quiet_NaN()};
    // Around the magnitudes where the inline rounding hands over to std::llround (2^52 units), where
    // every double is whole (2^53) and where the result leaves 64 bits (2^63).
    for (const double units : {two52, 2.0 * two52, two63}) {
        for (const double sign : {1.0, -1.0}) {
            double r = sign * units / kPhaseUnitsPerRadian;
            for (int k = 0; k < 40; ++k) r = std::nextafter(r, 0.0);
            for (int k = 0; k < 80; ++k, r = std::nextafter(r, sign * inf)) inputs.push_back(r);
        }
    }
    // Exact halves (and their neighbours): radians whose product with the units lands on n + 1/2.
    uint32_t halves = 0;
    for (const double units : {0.5, 1.5, -0.5, -2.5, 1234567.5, -1234567.5, 9.5e9, -3.0e12 - 0.5, 1.0e15 + 0.5,
                               -1.5e15 - 0.5}) {
        double r = units / kPhaseUnitsPerRadian;
        for (int k = 0; k < 8; ++k) r = std::nextafter(r, 0.0);
        for (int k = 0; k < 16; ++k, r = std::nextafter(r, units > 0.0 ? inf : -inf)) {
            const double product = r * kPhaseUnitsPerRadian;
            if (product - std::trunc(product) == 0.5 || product - std::trunc(product) == -0.5) ++halves;
            inputs.push_back(r);
        }
    }
    EXPECT_GT(halves, 0u) << "no exact half among the inputs: the test does not reach the rounding tie";
    // Phases and steps as a measurement makes them, over the whole range of magnitudes.
    std::mt19937_64 random(29);
    std::uniform_real_distribution<double> exponent(-30.0, 12.0);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int k = 0; k < 200000; ++k) inputs.push_back(unit(random) * std::exp2(exponent(random)));
    for (const double radians : inputs) {
        ASSERT_EQ(PhaseToAccumulator(radians), reference(radians)) << "radians " << radians;
    }
}
