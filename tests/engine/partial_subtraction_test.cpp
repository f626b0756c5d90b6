// Sinusoid synthesis and partial subtraction: the cross-fades at both ends of a frame (none before
// sample 0, the fade-out cut at the buffer's end), long fades sample by sample, a measured partial
// subtracted over three frames leaving little of it, weak amplitudes and band-edge crossings left
// alone, both channels of a stereo partial taken out as each alone would be, and the phase blend and
// distance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis_run_fixture.h"
#include "document/tracks/level_pitch_conversions.h"
#include "document/notes/note_record.h"
#include "engine/analysis/measurement_windows.h"
#include "engine/analysis/sinusoid_measurement.h"
#include "engine/analysis/sinusoid_synthesis.h"

namespace {

// Tracks in these tests start one or two frames before this frame and the measured case also
// subtracts the frame after it, so it needs room on both sides within the block.
constexpr uint32_t kSubtractedFrame = 40;

// Sums the squares over the half-open range [from, to), in double so that small squares are not
// lost against a large running sum. The indices count samples of the given signal, so a decimated
// band needs its own, smaller indices.
double SubtractedEnergy(const float* x, uint32_t from, uint32_t to) {
    double sum = 0.0;
    for (uint32_t i = from; i < to; ++i) sum += static_cast<double>(x[i]) * x[i];
    return sum;
}

// A partial track over frames kSubtractedFrame - 2 .. kSubtractedFrame + 1 with the measured values of kSubtractedFrame, each
// frame's phase being the sinusoid's phase at that frame's first sample.
struct MeasuredTrack {
    // The track holds a raw pointer into this vector, so the struct must outlive each use of the
    // track, and a copy of the struct would still point at the first one's points.
    std::vector<DLPartialPoint> points;
    DLPartialTrack track{};

    MeasuredTrack(const DLPartialRecord& r, uint32_t frameSize, uint32_t rate) : points(4) {
        const double w = 2.0 * M_PI * r.frequency / rate;
        for (uint32_t i = 0; i < points.size(); ++i) {
            // Both sides are made signed because the first two frames lie before the measured one:
            // 38 - 40 has to give -2 in the phase formula, where unsigned arithmetic would wrap to
            // a huge positive number.
            const int32_t frame = static_cast<int32_t>(kSubtractedFrame) - 2 + static_cast<int32_t>(i);
            DLPartialLayer& layer = points[i].layers[0];
            layer.frequency[0] = r.frequency;
            // The record's amplitude is linear while the points of a track carry the compressed
            // scale, so it is converted here.
            layer.amplitude[0] = DLCompressAmplitude(r.amplitude);
            // The measured phase belongs to the first sample of frame 40 and is carried over whole
            // frames at w radians per sample. At 1000 Hz, 44100 Hz and 512 samples a frame, one
            // frame is about 72.95 rad, so frame 38 gets the measured phase less 145.9 rad, then
            // wrapped.
            layer.phase[0] = static_cast<float>(WrapPhase(r.phase + w * frameSize * (frame - static_cast<int32_t>(kSubtractedFrame))));
        }
        track.points = points.data();
        track.pointCount = static_cast<uint16_t>(points.size());
        track.startFrame = static_cast<int16_t>(kSubtractedFrame - 2);
        track.kind = 1;
    }
};

}  // namespace

// Two short sinusoids put one end of the frame against an end of the buffer, where a fade has no
// room, and leave the other end free, where the whole fade must appear. Single samples are checked
// at the edges of each fade, where an index off by one shows.
TEST(SinusoidSynthesis, FadesAtBothEndsOfTheBuffer) {
    ASSERT_EQ(SineTableInit(), 1);
    const float f = 2000.0f;
    const float phase = 0.4f;
    const int32_t rate = 44100;
    const double w = 2.0 * M_PI * f / rate;
    std::vector<float> buffer(40 + 4, 0.0f);  // four sentinels after the buffer
    buffer[40] = buffer[41] = buffer[42] = buffer[43] = 7.0f;
    // The frame covers samples 0 to 15 and half its length is 8. No samples lie before position 0,
    // so there is no fade-in; the fade-out is centred on the end at 16 and runs from 8 to 24 with
    // weight (24 - n) / 16, which gives 4/16 at sample 20.
    DLAddSinusoid(buffer.data(), 0, 40, 16, rate, 0, 1.0f, f, phase);
    EXPECT_EQ(buffer[0], 0.0f) << "sample 0 was written although nothing fades in before it";
    EXPECT_NEAR(buffer[1], std::sin(phase + w), 2e-4) << "sample 1 is not the full sinusoid";
    EXPECT_NEAR(buffer[8], std::sin(phase + 8 * w), 2e-4) << "the fade-out starts too early";
    EXPECT_NEAR(buffer[20], std::sin(phase + 20 * w) * 4.0 / 16.0, 2e-4) << "the fade-out weight is wrong";
    EXPECT_EQ(buffer[24], 0.0f) << "the fade-out runs past end + len / 2";

    std::vector<float> tail(40 + 4, 0.0f);
    tail[40] = tail[41] = tail[42] = tail[43] = 7.0f;
    // Here the frame ends exactly at the buffer's end, so there is no fade-out and sample 39 keeps
    // full weight. The fade-in is centred on 24 with weight (n - 16) / 16: 1/16 at sample 17, 8/16
    // at 24. The given phase belongs to sample 24, not to the first faded sample, hence phase - 7w
    // at 17.
    DLAddSinusoid(tail.data(), 24, 40, 16, rate, 0, -2.0f, f, phase);
    EXPECT_EQ(tail[16], 0.0f) << "the fade-in starts before pos - len / 2 + 1";
    EXPECT_NEAR(tail[17], -2.0 * std::sin(phase - 7 * w) / 16.0, 2e-4) << "the fade-in weight is wrong";
    EXPECT_NEAR(tail[24], -2.0 * std::sin(phase) * 8.0 / 16.0, 2e-4) << "the sample at pos lacks the given phase";
    EXPECT_NEAR(tail[39], -2.0 * std::sin(phase + 15 * w), 2e-4) << "the last sample is faded though no room is left";
    for (int i = 40; i < 44; ++i) EXPECT_EQ(tail[i], 7.0f) << "a sample past the buffer was written";
}

TEST(SinusoidSynthesis, LongFadesFollowTheirGainsSampleBySample) {
    // Fades many four-sample groups long, odd and even, with and without room for the whole fade-in:
    // every sample is the sinusoid times its own ramp weight, so a gain stepped wrongly from one group
    // to the next shows however far into the fade it happens.
    struct Row {
        const char* name;
        int32_t pos;
        int32_t len;
    };
    const Row rows[] = {{"even length, whole fades", 600, 256}, {"odd length, whole fades", 600, 1001},
                        {"fade-in cut at the buffer's start", 40, 512}};
    ASSERT_EQ(SineTableInit(), 1);
    const float f = 1234.5f;
    const float phase = 1.1f;
    const float amp = 3.0f;
    const int32_t rate = 44100;
    // The step is rounded to float before use. That shifts the phase by about 1e-5 rad at most
    // over the longest stretch here, far inside the tolerance below.
    const double w = static_cast<float>(2.0 * M_PI * f / rate);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int32_t bufLen = 2000;
        std::vector<float> buffer(bufLen, 0.0f);
        DLAddSinusoid(buffer.data(), row.pos, bufLen, row.len, rate, 0, amp, f, phase);
        const int32_t half = row.len / 2;
        // Each fade reaches equally far to both sides of its frame edge, so a lack of room outside
        // the frame shortens it inside as well. With pos 40 and len 512 the half of 256 is cut to
        // 40, and the fade-in rises as n / 80 over samples 1 to 79 instead of being chopped off
        // part way.
        const int32_t left = std::min(half, row.pos);
        const int32_t end = row.pos + row.len;
        const int32_t right = std::min(half, bufLen - end);
        // The expected gain is worked out afresh from n for each sample, so no error can build up
        // in the reference. Where one frame's end is the next one's start and the fades are
        // equally long, the falling and rising weights add up to 1.
        for (int32_t n = 0; n < bufLen; ++n) {
            double gain = 0.0;
            if (n > row.pos - left && n <= row.pos + left - 1) {
                gain = static_cast<double>(n - (row.pos - left)) / (2 * left);
            } else if (n > row.pos + left - 1 && n < end - right) {
                gain = 1.0;
            } else if (n >= end - right && n < end + right) {
                gain = static_cast<double>(end + right - n) / (2 * right);
            }
            const double expected = amp * gain * std::sin(phase + (n - row.pos) * w);
            // A fatal assertion ends the test at the first wrong sample, which is the useful one;
            // otherwise one bad gain step could report hundreds of failures.
            ASSERT_NEAR(buffer[n], expected, 2e-3) << "sample " << n << " of a fade from " << row.pos - left;
        }
    }
}

// Measures a clean sine, builds a track from the result and subtracts it, once from a decimated
// band and once from the full-rate input. Errors in frequency, amplitude or phase on either side
// leave energy behind.
TEST(PartialSubtraction, MeasuredPartialLeavesLittleBehind) {
    struct Row {
        const char* name;
        int32_t selector;
        uint32_t fullRate;
        uint32_t slot;
    };
    // The slot must be the signal that the selector and the full-rate flag lead to: slot 0 is the
    // full-rate input, and slot 4 belongs to band filter 3, whose range holds 1000 Hz.
    const Row rows[] = {{"band", kChooseBandSelector, 0, 4}, {"full-rate input", -1, 1, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnalysisRun run(44100);
        run.FillSine(0, 5000.0f, 1000.0, 0.5);
        DLSplitIntoBands(run.state());
        DLPartialRecord r{};
        r.frequency = 1000.0f;
        r.bandSelector = row.selector;
        DLMeasureSampleRange(kSubtractedFrame, 1, r.frequency, &r.windowStart, &r.windowEnd);
        // The cache is reset for exactly the window just computed, so this has to follow the range
        // call and come before the measurement.
        DLResetMeasureCache(run.state(), r.windowStart, r.windowEnd);
        ASSERT_EQ(DLMeasurePartial(run.state(), kSubtractedFrame, &r, 0, 0, 0), 1.0) << "the partial was not measured";
        MeasuredTrack measured(r, run.frameSize(), run.rate());

        const float* signal = run.state()->bandSignals[0].slots[row.slot];
        // Band slots are numbered one above their filters, so slot 4 takes its decimation from
        // filter 3. Frame positions are divided by it to become indices into the band.
        const uint32_t d = row.fullRate != 0 ? 1 : DLBandFilters[3].decimation;
        const uint32_t from = kSubtractedFrame * run.frameSize() / d;
        const uint32_t to = (kSubtractedFrame + 1) * run.frameSize() / d;
        const double before = SubtractedEnergy(signal, from, to);
        // The neighbours are subtracted too because frame 40 alone is faded at both edges, with
        // only half weight on the boundary itself. The fades of frames 39 and 41 fill up the rest,
        // so the energy inside frame 40 can be judged as a whole.
        for (uint32_t frame = kSubtractedFrame - 1; frame <= kSubtractedFrame + 1; ++frame) {
            DLSubtractPartial(run.state()->run, run.state()->bandSignals, &measured.track, frame, 0, 1, 0,
                              row.fullRate, 0, kSubtractWholeAmplitudes);
        }
        const double after = SubtractedEnergy(signal, from, to);
        // A fiftieth of the energy is 2 percent, or about 14 percent of the amplitude.
        EXPECT_LT(after, before / 50.0) << "subtracting the measured partial left " << after / before
                                        << " of the energy";
    }
}

TEST(PartialSubtraction, WeakAndBandCrossingPartialsAreLeftAlone) {
    // Rounded to whole numbers, 61 and 62 both expand to an amplitude of 1: only the compressed
    // floor of 62 keeps 61 out.
    struct Row {
        const char* name;
        float amplitude;  // compressed
        float previousFrequency;
        uint32_t fullRate;
        bool changes;
    };
    // The first two rows differ only in the amplitude, one step to either side of the floor; the
    // last two only in the previous frame's frequency, with an amplitude far above the floor, so
    // each pair isolates one condition.
    const Row rows[] = {{"amplitude 61, whole numbers", 61.0f, 1000.0f, 1, false},
                        {"amplitude 62, whole numbers", 62.0f, 1000.0f, 1, true},
                        {"crosses band 3's upper edge", 3000.0f, 2200.0f, 0, false},
                        {"stays inside band 3", 3000.0f, 1100.0f, 0, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnalysisRun run(44100);
        run.FillSine(0, 5000.0f, 1000.0, 0.5);
        DLSplitIntoBands(run.state());
        std::vector<DLPartialPoint> points(2);
        // The initialisers go by position: phase, amplitude, frequency, two values each.
        // Reordering the layer's members would misplace them without a compile error.
        points[0].layers[0] = {{0.0f, 0.0f}, {row.amplitude, 0.0f}, {row.previousFrequency, 0.0f}};
        points[1].layers[0] = {{0.0f, 0.0f}, {row.amplitude, 0.0f}, {1000.0f, 0.0f}};
        DLPartialTrack track{};
        track.points = points.data();
        track.pointCount = 2;
        // Starting one frame early makes points[1] the subtracted frame and points[0] the one
        // before it, whose frequency decides the band-crossing rows.
        track.startFrame = static_cast<int16_t>(kSubtractedFrame - 1);
        std::vector<std::vector<float>> before;
        // Saves the full-rate input and all four bands, since a partial wrongly taken out of
        // another slot must count as a change too. Each band has its own buffer length.
        for (uint32_t slot = 0; slot <= 4; ++slot) {
            const float* s = run.state()->bandSignals[0].slots[slot];
            before.emplace_back(s, s + (slot == 0 ? DLBlockBufferSamples : DLBandFilters[slot - 1].bandBufferLength));
        }
        DLSubtractPartial(run.state()->run, run.state()->bandSignals, &track, kSubtractedFrame, 0, 1, 0, row.fullRate,
                          0, kSubtractWholeAmplitudes);
        bool changed = false;
        for (uint32_t slot = 0; slot <= 4; ++slot) {
            const float* s = run.state()->bandSignals[0].slots[slot];
            // The comparison is exact: a partial that is left alone must not alter a single
            // sample, not even by rounding.
            changed = changed || !std::equal(before[slot].begin(), before[slot].end(), s);
        }
        EXPECT_EQ(changed, row.changes) << (row.changes ? "the partial was not subtracted" : "a signal was changed");
    }
}

TEST(PartialSubtraction, BothChannelsAsEachAloneWouldBe) {
    // Left and right differ in amplitude and phase, so a crossed channel, amplitude, phase or gain shows.
    AnalysisRun run(44100, 3);
    // Groups 1 and 2 receive the left and right signals; group 0 is not filled here but is saved
    // and compared with them.
    run.FillSine(1, 5000.0f, 1000.0, 0.5);
    run.FillSine(2, 2000.0f, 1000.0, 2.0);
    DLSplitIntoBands(run.state());
    DLBandSignalGroup* groups = run.state()->bandSignals;
    auto length = [](uint32_t slot) {
        return slot >= 1 && slot <= 4 ? DLBandFilters[slot - 1].bandBufferLength : DLBlockBufferSamples;
    };
    // Copies are laid out as channel times 5 plus slot. The restore below and the channel and slot
    // named in the failure message rely on this order.
    auto snapshot = [&]() {
        std::vector<std::vector<float>> copy;
        for (uint32_t c = 0; c < 3; ++c) {
            for (uint32_t slot = 0; slot <= 4; ++slot) {
                const float* x = groups[c].slots[slot];
                copy.emplace_back(x, x + length(slot));
            }
        }
        return copy;
    };
    auto restore = [&](const std::vector<std::vector<float>>& copy) {
        for (uint32_t c = 0; c < 3; ++c) {
            for (uint32_t slot = 0; slot <= 4; ++slot) std::copy(copy[c * 5 + slot].begin(), copy[c * 5 + slot].end(), groups[c].slots[slot]);
        }
    };
    // Subtraction works in place, so both routes of each row start again from this state.
    const std::vector<std::vector<float>> split = snapshot();

    struct Row {
        const char* name;
        int32_t frame;       // the subtracted frame (0: the fade-in cut at the buffer's start)
        uint32_t fullRate;
        uint32_t flags;
        float left;          // compressed amplitudes
        float right;
    };
    const Row rows[] = {{"bands, the mix rebuilt", static_cast<int32_t>(kSubtractedFrame), 0, kSubtractRebuildMix, 3000.0f, 2500.0f},
                        {"full-rate input, whole amplitudes", static_cast<int32_t>(kSubtractedFrame), 1, kSubtractWholeAmplitudes,
                         3000.0f, 2500.0f},
                        {"at the buffer's start", 0, 0, kSubtractRebuildMix, 3000.0f, 2500.0f},
                        {"the right channel too weak", static_cast<int32_t>(kSubtractedFrame), 0, kSubtractRebuildMix, 3000.0f, 50.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The storage lives outside the lambda because the returned track points into it; each of
        // the row's three tracks gets its own vector, so building one cannot move another's
        // points.
        std::vector<DLPartialPoint> points[3];
        const auto track = [&](uint32_t k, float left, float right) {
            points[k].resize(2);
            // These values need not fit the sines, as the test compares two routes to a result and
            // not how much is removed. The single frequency of 1000 Hz serves both channels.
            for (DLPartialPoint& p : points[k]) p.layers[0] = {{0.7f, -1.9f}, {left, right}, {1000.0f, 0.0f}};
            DLPartialTrack t{};
            t.points = points[k].data();
            t.pointCount = 2;
            // For the row at frame 0 the track starts at frame -1, so the subtracted frame is
            // still the second point.
            t.startFrame = static_cast<int16_t>(row.frame - 1);
            return t;
        };
        restore(split);
        DLPartialTrack both = track(0, row.left, row.right);
        DLSubtractPartial(run.state()->run, groups, &both, static_cast<uint32_t>(row.frame), 0, 1, 0, row.fullRate, 0,
                          row.flags);
        const std::vector<std::vector<float>> together = snapshot();
        // Without this check, two routes that both did nothing would agree and pass.
        EXPECT_NE(together, split) << "nothing was subtracted";

        restore(split);
        DLPartialTrack leftOnly = track(1, row.left, 0.0f);
        DLPartialTrack rightOnly = track(2, 0.0f, row.right);
        // The right channel follows on the same buffers with no restore between, so the two single
        // subtractions add up to what the joint call should have done.
        DLSubtractPartial(run.state()->run, groups, &leftOnly, static_cast<uint32_t>(row.frame), 0, 1, 0, row.fullRate,
                          0, row.flags);
        DLSubtractPartial(run.state()->run, groups, &rightOnly, static_cast<uint32_t>(row.frame), 0, 1, 0,
                          row.fullRate, 0, row.flags);
        const std::vector<std::vector<float>> alone = snapshot();
        for (uint32_t k = 0; k < together.size(); ++k) {
            // Equality is exact, with no tolerance for a different order of rounding. Comparing
            // inside EXPECT_TRUE keeps the long sample vectors out of the failure message.
            EXPECT_TRUE(together[k] == alone[k]) << "channel " << k / 5 << ", slot " << k % 5
                                                 << " differs from the channels taken out one at a time";
        }
    }
}

TEST(PhaseOperations, BlendAndDistance) {
    // 7 rad lies beyond one turn, so the expected value is 7 - 2 pi, about 0.717, and the second
    // phase must have no influence.
    EXPECT_NEAR(DLBlendPhase(7.0f, 1.0f, 1.0f), WrapPhase(7.0), 1e-5) << "full weight does not give the wrapped first phase";
    for (float w : {0.0f, 0.3f, 1.0f}) {
        EXPECT_NEAR(DLBlendPhase(0.5f, 0.5f, w), 0.5f, 1e-6) << "two equal phases blend to another phase at w " << w;
    }
    // The exact comparison also rejects a result of a full turn, which would be the same angle.
    EXPECT_EQ(DLBlendPhase(-0.5f, 0.5f, 0.5f), 0.0f) << "opposite phases do not meet at 0";
    // The plain difference is about 6.08 rad, but across the wrap the two phases are only 0.1 +
    // 0.1 apart.
    EXPECT_NEAR(DLPhaseDistance(0.1f, 2.0f * static_cast<float>(M_PI) - 0.1f), 0.2f, 1e-5)
        << "distance across the wrap is not the short way round";
    EXPECT_NEAR(DLPhaseDistance(1.0f, 2.5f), 1.5f, 1e-6) << "plain distance wrong";
    float gain[2];
    DLChannelPanGain(1, 32767, 2.0f, gain);
    EXPECT_FLOAT_EQ(gain[1], 0.0f) << "full right pan leaves left gain";
    DLChannelPanGain(2, 0, 2.0f, gain);
    EXPECT_FLOAT_EQ(gain[0], 2.0f) << "centre pan does not keep the amplitude";
}
