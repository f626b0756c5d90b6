// Measurements in plain channel buffers: a frame's sample window, sines of known amplitude and phase
// measured per channel at a band frequency and along a frequency track (whose frequency is pulled
// towards the sine's), and the neighbour envelope of a spectrum against a direct computation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis_run_fixture.h"
#include "document/tracks/level_pitch_conversions.h"
#include "engine/analysis/buffer_measurements.h"

namespace {

// Builds stereo sine buffers in memory and checks what the measuring functions return for them
// against values worked out from the sine's own formula. Each test first constructs an
// AnalysisRun, whose rate and frame size fix the buffer length, then passes the buffers' context
// to a measurement and reads one result per channel slot. Stereo runs are read in slots 1 and 2,
// mono runs in slot 0. The window and envelope tests need no audio and compare plain numbers.
constexpr uint32_t kBufferFrames = 24;

// Stereo buffers holding a sine per channel: amplitude x sin(phase + 2 pi f n / rate).
struct SineBuffers {
    std::vector<float> left;
    std::vector<float> right;
    // Holds bare pointers into left and right, so the vectors must not be resized, and a copied
    // SineBuffers would still point at the source's samples.
    DLBufferAnalysisContext context{};

    SineBuffers(uint32_t length, double rate, double f, float leftAmplitude, float rightAmplitude, double phase)
        : left(length), right(length) {
        for (uint32_t n = 0; n < length; ++n) {
            const double s = std::sin(phase + 2.0 * M_PI * f * n / rate);
            left[n] = static_cast<float>(leftAmplitude * s);
            right[n] = static_cast<float>(rightAmplitude * s);
        }
        // Slot 0 stays null from the value initialisation; the mono test has to set it itself.
        context.channels[1] = left.data();
        context.channels[2] = right.data();
        context.length = length;
    }
};

// Distance between two angles the short way round the circle, so whole turns in either don't
// count. For 0.1 and 6.2 the remainder is 6.1, and 2 pi - 6.1 gives about 0.18.
double PhaseError(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 2.0 * M_PI);
    return std::min(d, 2.0 * M_PI - d);
}

}  // namespace

TEST(FrameSampleWindow, CentresTheRunWindowOnTheFrameRelativeToTheFirstBufferedFrame) {
    AnalysisRun run(44100, 3);
    const int32_t w = static_cast<int32_t>(DLAnalysisWindowLength);
    ASSERT_GT(w, 0) << "the run has no analysis window";
    struct Row {
        uint32_t frame;
        uint32_t first;
        int32_t start;
    };
    // Frames are 512 samples long, so a frame's centre lies 256 past its start. With w = 2048 the
    // three starts would be 2304, -768 and -1280. The last row has a frame before the first
    // buffered one, so the unsigned frame numbers must still give a negative offset.
    const Row rows[] = {{10, 4, 256 - w / 2 + 512 * 6}, {4, 4, 256 - w / 2}, {3, 4, 256 - w / 2 - 512}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "frame " << row.frame << " from " << row.first);
        int32_t start = 0;
        int32_t end = 0;
        FrameSampleWindow(row.frame, row.first, &start, &end);
        EXPECT_EQ(start, row.start) << "window start not centred on the frame";
        EXPECT_EQ(end, row.start + w) << "window is not the run's window length";
    }
}

TEST(BufferMeasurements, KnownSinesGiveTheirAmplitudeAndPhasePerChannel) {
    AnalysisRun run(44100, 3);
    const double rate = run.rate();
    const double f = 1000.0;
    const double phase = 0.7;
    SineBuffers buffers(kBufferFrames * run.frameSize(), rate, f, 6000.0f, 2000.0f, phase);
    // Results are on the compressed amplitude scale, so the raw sine amplitudes are converted
    // before comparing.
    const float expected[3] = {0.0f, DLCompressAmplitude(6000.0f), DLCompressAmplitude(2000.0f)};

    // The band measurement over frame 9 of buffers that start at frame 2.
    DLBufferMeasure out[kMaxChannelGroups];
    PercussionBandAnalysis(&buffers.context, 9, 2, out, static_cast<float>(f));
    // Frame 9 lies 7 frames into buffers that begin at frame 2. The expected phase is the sine's
    // starting phase advanced over those 7 frames.
    const double bandOrigin = 7.0 * run.frameSize();
    for (uint32_t slot = 1; slot <= 2; ++slot) {
        SCOPED_TRACE(testing::Message() << "band, slot " << slot);
        EXPECT_NEAR(out[slot].amplitude, expected[slot], expected[slot] * 0.01) << "band amplitude wrong";
        EXPECT_LT(PhaseError(out[slot].phase, phase + 2.0 * M_PI * f * bandOrigin / rate), 0.02)
            << "band phase is not the sine's at the frame's first sample";
    }
    EXPECT_EQ(out[0].amplitude, 0.0f) << "slot 0 measured with two channels";

    // The partial measurement along a frequency track at the sine's own frequency.
    std::vector<float> track(kBufferFrames, static_cast<float>(f));
    // The track covers frames 0 to 23 and the buffers start at frame 0, so frame 12 begins 12
    // frames into the samples.
    const float refined = BufferPartialAnalysis(&buffers.context, 12, track.data(), 0, kBufferFrames, 0, out);
    EXPECT_NEAR(refined, f, 0.5) << "an exact frequency was moved away";
    const double partialOrigin = 12.0 * run.frameSize();
    for (uint32_t slot = 1; slot <= 2; ++slot) {
        SCOPED_TRACE(testing::Message() << "partial, slot " << slot);
        EXPECT_NEAR(out[slot].amplitude, expected[slot], expected[slot] * 0.01) << "partial amplitude wrong";
        EXPECT_LT(PhaseError(out[slot].phase, phase + 2.0 * M_PI * f * partialOrigin / rate), 0.02)
            << "partial phase is not the sine's at the frame's first sample";
    }
}

TEST(BufferMeasurements, PartialFrequencyIsRefinedTowardsTheSineAndAbsentFramesStaySilent) {
    AnalysisRun run(44100, 3);
    const double rate = run.rate();
    SineBuffers buffers(kBufferFrames * run.frameSize(), rate, 1006.0, 5000.0f, 5000.0f, 0.0);
    std::vector<float> track(kBufferFrames, 1000.0f);
    DLBufferMeasure out[kMaxChannelGroups];
    const float refined = BufferPartialAnalysis(&buffers.context, 12, track.data(), 0, kBufferFrames, 0, out);
    // The track says 1000 Hz and the sine is at 1006, so the refined value must cover more than
    // half of the 6 Hz gap and pass the sine by less than 4 Hz.
    EXPECT_GT(refined, 1003.0f) << "the frequency was not pulled towards the sine at 1006 Hz";
    EXPECT_LT(refined, 1010.0f) << "the frequency overshot the sine at 1006 Hz";

    // Frames outside the track, or without a frequency, measure nothing.
    track[5] = 0.0f;
    // The track handed over below starts at frame 4 and has 20 entries, up to frame 23. Frame 5
    // lies inside it but has frequency 0, frame 3 comes before it and frame 30 after it.
    const uint32_t frames[] = {5, 3, 30};
    for (uint32_t frame : frames) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        EXPECT_EQ(BufferPartialAnalysis(&buffers.context, frame, track.data() + 4, 4, 20, 0, out), 0.0f)
            << "a frame without a frequency gave one";
        // out still holds the levels of the successful measurement above, so this also shows that
        // a silent frame overwrites old results.
        EXPECT_EQ(out[1].amplitude + out[2].amplitude, 0.0f) << "a frame without a frequency has a level";
    }
}

TEST(BufferMeasurements, MonoBuffersAreMeasuredInSlotZero) {
    AnalysisRun run(44100, 1);
    SineBuffers buffers(kBufferFrames * run.frameSize(), run.rate(), 500.0, 3000.0f, 0.0f, 0.0);
    // A mono run reads channel 0. Channel 1 still points at the same sine, so the zero expected in
    // slot 1 shows that the run's channel layout decides what is measured, not which pointers are
    // set.
    buffers.context.channels[0] = buffers.left.data();
    DLBufferMeasure out[kMaxChannelGroups];
    PercussionBandAnalysis(&buffers.context, 8, 0, out, 500.0f);
    EXPECT_NEAR(out[0].amplitude, DLCompressAmplitude(3000.0f), 30.0) << "mono level not measured";
    EXPECT_EQ(out[1].amplitude, 0.0f) << "a left channel measured in a mono run";
}

TEST(SpectrumNeighbourEnvelope, CapsEachEntryAtItsLargestNeighbour) {
    const std::vector<float> spectrum = {5, 9, 1, 8, 2, 2, 7, 0, 3, 6};
    // Starts at -1, a value the spectrum doesn't contain, so an entry left unwritten would fail
    // the comparison.
    std::vector<float> envelope(spectrum.size(), -1.0f);
    SpectrumNeighbourEnvelope(spectrum.data(), envelope.data(), static_cast<uint32_t>(spectrum.size()));
    const int n = static_cast<int>(spectrum.size());
    EXPECT_EQ(envelope[0], spectrum[0]) << "the first entry is not kept";
    for (int i = 1; i < n; ++i) {
        // Even entries look two to each side and odd ones only one, with the range cut off at both
        // ends of the spectrum.
        const int radius = i % 2 == 0 ? 2 : 1;
        float largest = -1.0f;
        for (int j = std::max(0, i - radius); j <= std::min(n - 1, i + radius); ++j) {
            // The entry itself must be left out, or the largest value would never be below it and
            // nothing would be capped.
            if (j != i) largest = std::max(largest, spectrum[j]);
        }
        EXPECT_EQ(envelope[i], std::min(spectrum[i], largest)) << "entry " << i << " not capped by its neighbours";
    }
    // The spike at 1 falls to its neighbours' 5; entry 6 reaches two to each side and falls to 3.
    EXPECT_EQ(envelope[1], 5.0f) << "an odd spike was not capped by its direct neighbours";
    // Entry 6 holds 7 among 2, 2, 0 and 3; looking only one to each side would have given 2.
    EXPECT_EQ(envelope[6], 3.0f) << "an even entry did not look two to each side";
    // A lone entry has no neighbour to cap it, so it must pass through unchanged.
    const float single = 4.0f;
    float out = 0.0f;
    SpectrumNeighbourEnvelope(&single, &out, 1);
    EXPECT_EQ(out, 4.0f) << "a one-entry spectrum changed";
}
