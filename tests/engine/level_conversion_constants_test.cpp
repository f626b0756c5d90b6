// Level and pitch conversions of the segmentation: decibel gains bit for bit, the compression and
// expansion curves, fractions of full scale, the loudness weighting, band-record layer amplitudes and
// the frame-to-sample mapping of the segmentation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "analysis_run_fixture.h"
#include "document/tracks/level_pitch_conversions.h"
#include "document/harmonics/loudness_tables.h"
#include "document/notes/note_body_measurements.h"
#include "engine/analysis/analysis_support.h"
#include "engine/segmentation/segment_frame_ranges.h"

// Gains follow 10^(dB / 20), so 20 dB gives 10 and -40 dB gives 0.01. The comparison is exact, not
// within a tolerance: a result one float step away from the constant fails.
TEST(LevelConversions, DecibelGainsAreTheTabledConstants) {
    struct Row {
        int32_t db;
        float gain;
    };
    const Row rows[] = {{-40, 0.01f},       {-35, 0.017782794f}, {-30, 0.031622775f}, {-25, 0.056234132f},
                        {-20, 0.1f},        {-15, 0.17782794f},  {-10, 0.31622776f},  {-5, 0.56234133f},
                        {0, 1.0f},          {5, 1.7782794f},     {10, 3.1622777f},    {15, 5.623413f},
                        {20, 10.0f},        {-2, 0.7943282f},    {-1, 0.8912509f},    {3, 1.4125376f},
                        {6, 1.9952623f},    {7, 2.2387211f},     {9, 2.818383f},      {12, 3.9810717f},
                        {14, 5.0118723f},   {30, 31.622776f},    {40, 100.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.db);
        EXPECT_EQ(DLDecibelsToGainF(row.db), row.gain) << "gain differs from the tabled constant";
    }
    // 13 dB is not among the rows above. Its expected value is worked out in double and rounded to
    // float once at the end; doing the steps in float could end on a neighbouring value.
    EXPECT_EQ(DLDecibelsToGainF(13), static_cast<float>(std::pow(10.0, 13.0 / 20.0))) << "13 dB is not the formula's float";
}

TEST(LevelConversions, CompressionExpansionAndFractions) {
    EXPECT_EQ(DLCompressAmplitude(0.0f), 0.0f) << "silence compressed to a level";
    EXPECT_EQ(DLCompressAmplitude(-5.0f), 0.0f) << "a negative amplitude compressed to a level";
    EXPECT_EQ(DLCompressAmplitude(32767.0f), 32767.0f) << "full scale not kept";
    // Expansion runs first and compression must bring the value back. The tolerance scales with
    // the amplitude, about 0.066 at full scale, because the rounding error of a float grows with
    // its size.
    for (float a : {1.0f, 62.0f, 1000.0f, 16384.0f, 32767.0f}) {
        SCOPED_TRACE(a);
        EXPECT_NEAR(DLCompressAmplitude(DLExpandAmplitude(a)), a, a * 2e-6f) << "compression does not undo expansion";
    }
    // Both expected values fit the curve 32767 x f^1.661: 0.2^1.661 is about 0.069, which gives
    // roughly 2262.
    EXPECT_NEAR(DLExpandLevelFraction(0.2f), 2261.896f, 1e-3) << "0.2 of full scale expanded wrongly";
    EXPECT_NEAR(DLExpandLevelFraction(0.075f), 443.5615f, 1e-3) << "0.075 of full scale expanded wrongly";
    EXPECT_EQ(DLExpandLevelFraction(0.0f), 0.0f) << "a zero fraction expanded to a level";
    EXPECT_EQ(DLPitchToFrequency(69.0, 440.0), 440.0) << "pitch 69 is not 440 Hz";
    // Twelve semitones below pitch 69 is one octave, so the frequency halves exactly.
    EXPECT_EQ(DLPitchToFrequency(57.0, 440.0), 220.0) << "pitch 57 is not 220 Hz";
}

// The table-and-series pitch must be the shared conversion's float for every frequency, including
// those whose double pitch lies next to a float rounding boundary (the sweep meets hundreds of them).
TEST(LevelConversions, FastPitchIsTheSharedConversionsFloat) {
    // Comparing bytes is stricter than ==, since it tells 0.0 from -0.0. NaN results are accepted
    // as a pair because their bit patterns may differ.
    const auto same = [](float f) {
        const float shared = static_cast<float>(DLFrequencyToPitch(f, 440.0));
        const float fast = DLFrequencyToPitchF(f);
        return std::memcmp(&shared, &fast, sizeof fast) == 0 || (std::isnan(shared) && std::isnan(fast));
    };
    uint32_t bits = 0;
    const float lowest = 0.5f;
    std::memcpy(&bits, &lowest, sizeof bits);
    uint32_t differ = 0;
    uint32_t checked = 0;
    // The sweep walks through bit patterns: for positive floats a larger pattern is a larger
    // value, so adding 37 visits every 37th float. The body advances the bits and the loop header
    // copies them back into f, which spreads the checks evenly over the representable values
    // rather than over hertz.
    for (float f = lowest; f < 40000.0f; std::memcpy(&f, &bits, sizeof f)) {
        // Every mismatch is counted, but only the first five are printed, so a broken conversion
        // does not flood the log with millions of lines.
        if (!same(f) && ++differ <= 5) ADD_FAILURE() << "pitch of " << f << " Hz differs";
        ++checked;
        bits += 37;
    }
    EXPECT_EQ(differ, 0u);
    // From 0.5 to 40000 Hz the step of 37 gives about 3.7 million values. This bound catches a
    // sweep that ends early and would otherwise pass with no differences.
    EXPECT_GT(checked, 3000000u);
    for (float f : {440.0f, 220.0f, 13.75f, 27.5f, 1.0f, 1e-30f, 1e-40f, 3e38f, 0.0f, -0.0f, -440.0f,
                    std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(same(f)) << "a special frequency converts differently";
    }
    // The checks above only compare two conversions with each other; this one ties the fast
    // conversion to a known absolute value.
    EXPECT_EQ(DLFrequencyToPitchF(440.0f), 69.0f) << "440 Hz is not pitch 69";
}

TEST(LevelConversions, LoudnessWeightAtOneKilohertzKeepsTheLevel) {
    // The tables must be built before the weighting is used, so a failure here ends the test at
    // once.
    ASSERT_TRUE(DLBuildLoudnessTables());
    // At 1000 Hz and -40 dB the contour's gain is 1, so the weight gives the amplitude back.
    EXPECT_NEAR(DLLoudnessWeighted(1000.0, 1000.0f), 1000.0, 0.01) << "1 kHz weight changed the level";
    EXPECT_LT(DLLoudnessWeighted(1000.0, 30.0f), 500.0) << "30 Hz is not weighed down";
    EXPECT_EQ(DLLoudnessWeighted(1000.0, 5.0f), DLLoudnessWeighted(1000.0, 20.0f)) << "frequency not held at 20 Hz";
}

TEST(SegmentFrameRanges, WindowLengthSampleRangesAndLimits) {
    AnalysisRun run(44100);
    EXPECT_EQ(DLFrameWindowLength(), 1024u) << "window length is not twice the frame step";
    int32_t start = 0;
    int32_t end = 0;
    // With a step of 512 samples, frame 0 covers -256 up to 768, which is 1024 samples with the
    // end excluded. The start can be negative, so a caller has to handle positions before the
    // first sample.
    EXPECT_EQ(DLFrameSampleRange(0, 0, &start, &end), 1024u);
    EXPECT_EQ(start, -256) << "frame 0's window does not start half a step before sample 0";
    EXPECT_EQ(end, 768) << "frame 0's window end wrong";
    // The second argument is subtracted from the frame first: 12 - 2 = 10, and 10 x 512 - 256 =
    // 4864.
    DLFrameSampleRange(12, 2, &start, &end);
    EXPECT_EQ(start, 10 * 512 - 256) << "offset frames not taken off";

    // Starting at -1 shows that the call really writes both limits, since 0 is the value expected
    // outside voice mode.
    float low = -1.0f;
    float high = -1.0f;
    DLRunSettings settings{};
    DLSegmentFrequencyLimits(settings, &low, &high);
    EXPECT_EQ(low, 0.0f) << "limits outside voice mode are not empty";
    EXPECT_EQ(high, 0.0f) << "limits outside voice mode are not empty";
    settings.modeVoice = 1;
    DLSegmentFrequencyLimits(settings, &low, &high);
    EXPECT_EQ(low, 21.0f) << "voice-mode lower limit wrong";
    EXPECT_EQ(high, 24000.0f) << "voice-mode upper limit wrong";

    DLBandRecord record{};
    // The two amplitudes of row 3 sit at indices 4 and 5. One channel slot reads index 4 alone,
    // while three slots take the mean, (100 + 301) / 2 = 200.5.
    record.layers[3][4] = 100.0f;
    record.layers[3][5] = 301.0f;
    EXPECT_EQ(DLBandRecordAmplitude(&record, 3), 100.0f) << "mono amplitude is not column 0";
    AnalysisChannelSlots = 3;
    EXPECT_EQ(DLBandRecordAmplitude(&record, 3), 200.5f) << "stereo amplitude is not the mean of both columns";
    // This global is set by hand here, without a guard. The EXPECT checks above do not leave the
    // test when they fail, so this line is still reached; an ASSERT in between could skip it.
    AnalysisChannelSlots = 1;
}
