// The analysis numbers a track gets for its sample rate: frame size, time step, highest frequency,
// band grid and block lengths, the default rate for a new track without one, the cases where the
// track or the block counts are left alone, and the frame, time and sample conversions built on them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "analysis_track_fixture.h"
#include "document/analysis/frame_time_conversions.h"
#include "document/timing/playback_mode.h"

namespace {

// Checks what DLTrackPrepareAnalysis writes into a track and into the engine's globals, and the
// conversions that later read those values. One test runs a table of rates; the others each take
// one special case, such as a missing rate, a loaded track, a bad index, live input or a
// recording. MakeTrack supplies the slot, its rate and its frame count, and a count of 0 stands
// for a new track. A test must set the globals it depends on before the prepare call, because that
// call reads them.
struct RateRow {
    uint32_t rate;
    uint32_t frameSize;
    double timeStep;      // seconds, as the rate table rounds it
    float highest;        // Hz
    float bandOrigin;     // Hz, as the rate table rounds it
    uint32_t shortFrames; // block frames for a 0.25 s span
    uint32_t longFrames;  // block frames for a 0.5 s span
};

const RateRow kRates[] = {
    {8000, 64, 0.008, 4000.0f, 31.25f, 32, 64},
    {11025, 128, 0.01161, 5512.5f, 21.533f, 32, 64},
    {16000, 128, 0.008, 8000.0f, 31.25f, 32, 64},
    {22050, 256, 0.01161, 11025.0f, 21.533f, 32, 64},
    {32000, 256, 0.008, 16000.0f, 31.25f, 32, 64},
    {44100, 512, 0.01161, 22050.0f, 21.533f, 32, 64},
    {48000, 512, 0.010667, 24000.0f, 23.4375f, 32, 64},
    {88200, 1024, 0.01161, 24000.0f, 21.533f, 32, 64},
    {96000, 1024, 0.010667, 24000.0f, 23.4375f, 32, 64},
    {176400, 2048, 0.01161, 24000.0f, 21.533f, 32, 64},
    {192000, 2048, 0.010667, 24000.0f, 23.4375f, 32, 64},
};

using AnalysisParametersByRate = AnalysisTrackFixture;

TEST_F(AnalysisParametersByRate, EveryRateGetsTheNumbersOfTheRateTable) {
    for (const RateRow& row : kRates) {
        SCOPED_TRACE(::testing::Message() << row.rate << " Hz");
        DLTrack& track = MakeTrack(0, row.rate, 0);
        // Set before the prepare call, which copies it into the track; a value other than 0 makes
        // a missing copy show.
        DLSourceStartOffset = 1.25f;

        EXPECT_EQ(DLTrackPrepareAnalysis(0, 1, kAnalysisModeDefault), row.frameSize)
            << "preparing the track should return its frame size";
        EXPECT_EQ(DLFrameSizeForRate(row.rate), row.frameSize) << "wrong frame size for the rate";
        EXPECT_EQ(track.sourceFormat.sampleRate, row.rate) << "a track with a rate must keep it";
        EXPECT_EQ(track.frameSize, row.frameSize) << "wrong frame size stored";
        EXPECT_EQ(track.frameSizeCopy, row.frameSize) << "the second copy of the frame size differs";
        EXPECT_NEAR(track.timeStep, row.timeStep, 5e-6) << "wrong time step";
        // Compared exactly, unlike the rounded table value above: dividing in double precision
        // would give slightly different low bits and fail here.
        EXPECT_EQ(track.timeStep, static_cast<double>(static_cast<float>(row.frameSize) / static_cast<float>(row.rate)))
            << "the time step should be the single-precision quotient, widened";
        EXPECT_FLOAT_EQ(track.highFrequency, row.highest) << "wrong highest analysed frequency";
        EXPECT_LE(track.highFrequency, 24000.0f) << "the highest frequency must never pass 24000 Hz";
        EXPECT_FLOAT_EQ(track.lowFrequency, 21.0f) << "wrong lowest analysed frequency";
        EXPECT_NEAR(track.bandOrigin, row.bandOrigin, 0.0005f) << "wrong band origin";
        // Half the rate is split over the frame size and then over the block frames, so at 44100
        // Hz it is 22050 / 512 / 64 = 0.673 Hz. The step therefore depends on the block count of
        // the chosen mode.
        EXPECT_FLOAT_EQ(track.bandStep,
                        static_cast<float>(row.rate) / 2.0f / static_cast<float>(row.frameSize) / row.longFrames)
            << "wrong band step";
        EXPECT_FLOAT_EQ(track.startOffset, 1.25f) << "the engine's source start offset was not copied";
        EXPECT_EQ(DLBlockFrames, row.longFrames) << "block frames for the default (0.5 s) mode";
        EXPECT_EQ(DLOverlapFrames, row.longFrames) << "the look-back margin should get the block's count";

        uint32_t out = 0;
        for (uint32_t mode : {0u, 1u, kAnalysisModeVoice}) {
            // Cleared for each mode, so a count left by the previous one can't pass the check.
            out = 0;
            EXPECT_EQ(DLBlockFramesForSpan(row.rate, row.frameSize, &out, mode), row.shortFrames)
                << "mode " << mode << " should use the 0.25 s span";
            EXPECT_EQ(out, row.shortFrames) << "the count was not stored where asked";
        }
        // 0xFF01 has 1 in its low byte, yet it must get the long span, so the mode has to be
        // compared as a whole. The null pointer shows that the stored copy is optional.
        for (uint32_t mode : {2u, 0xFF01u, kAnalysisModeDefault}) {
            EXPECT_EQ(DLBlockFramesForSpan(row.rate, row.frameSize, nullptr, mode), row.longFrames)
                << "mode " << mode << " should use the 0.5 s span";
        }
    }
}

TEST_F(AnalysisParametersByRate, ShortSpanModeSetsBothBlockCounts) {
    MakeTrack(0, 44100, 0);
    EXPECT_EQ(DLTrackPrepareAnalysis(0, 1, 0), 512u);
    EXPECT_EQ(DLBlockFrames, 32u) << "mode 0 should give 0.25 s blocks";
    EXPECT_EQ(DLOverlapFrames, 32u) << "mode 0 should give a 0.25 s look-back margin";
}

TEST_F(AnalysisParametersByRate, NewTrackWithoutRateIsAnalysedAt44100) {
    DLTrack& track = MakeTrack(0, 0, 0);
    // Index -1 stands for the current track, here slot 0. The rate must be filled in before the
    // time step is worked out, as the step divides by it.
    EXPECT_EQ(DLTrackPrepareAnalysis(-1, 1, kAnalysisModeDefault), 512u)
        << "a new track without a rate should get the 44100 Hz frame size";
    EXPECT_EQ(track.sourceFormat.sampleRate, 44100u) << "a new track without a rate should get 44100 Hz";
    EXPECT_NEAR(track.timeStep, 512.0 / 44100.0, 1e-8) << "wrong time step at 44100 Hz";
    EXPECT_NEAR(track.bandOrigin, 21.533f, 0.0005f) << "wrong band origin at 44100 Hz";
    EXPECT_FLOAT_EQ(track.highFrequency, 22050.0f) << "wrong highest frequency at 44100 Hz";
    EXPECT_FLOAT_EQ(DLTargetFrameTime, 0.015625f) << "the target frame time should be set";
}

TEST_F(AnalysisParametersByRate, TrackWithFramesKeepsItsRateAndRange) {
    // The 300 frames make this a loaded track, so its top becomes the lower of 11025 Hz and 24000
    // Hz rather than being worked out from the rate alone.
    DLTrack& track = MakeTrack(0, 48000, 300);
    DLTargetFrameTime = 0.015625f;
    DLHighestFrequency = 11025.0f;  // left from another track; a loaded track does not reset it
    EXPECT_EQ(DLTrackPrepareAnalysis(0, 1, kAnalysisModeDefault), 512u);
    EXPECT_EQ(track.sourceFormat.sampleRate, 48000u) << "a loaded track's rate must not change";
    EXPECT_FLOAT_EQ(track.highFrequency, 11025.0f)
        << "a loaded track takes the lower of the engine's top and its own Nyquist frequency";
    EXPECT_EQ(track.frameCount, 300u) << "preparing must not touch the frame count";
}

TEST_F(AnalysisParametersByRate, LoadedTrackWithoutRateDoesNotDivideByZero) {
    // Rate 0 together with existing frames: without the 44100 Hz default, 512 / 0 would make the
    // time step infinite.
    DLTrack& track = MakeTrack(0, 0, 300);
    EXPECT_EQ(DLTrackPrepareAnalysis(0, 1, kAnalysisModeDefault), 512u);
    EXPECT_EQ(track.sourceFormat.sampleRate, 44100u) << "a damaged track without a rate should get 44100 Hz";
    EXPECT_TRUE(std::isfinite(track.timeStep) && track.timeStep > 0.0) << "the time step must be a real step";
    EXPECT_TRUE(std::isfinite(track.bandStep)) << "the band step must be finite";
}

TEST_F(AnalysisParametersByRate, BadTrackChangesNothing) {
    MakeTrack(0, 48000, 0);
    // 7 is no count that a prepare call gives in these tests (32 or 64), so any write to it would
    // show.
    DLBlockFrames = 7;
    EXPECT_EQ(DLTrackPrepareAnalysis(5, 1, 0), 5u) << "a bad index should come back unchanged";
    DLCurrentTrack = -1;
    // With no current track, -1 can't be resolved and comes back as the unsigned 0xFFFFFFFF. A
    // caller must not take the return value for a frame size without knowing that the track is
    // valid.
    EXPECT_EQ(DLTrackPrepareAnalysis(-1, 1, 0), 0xFFFFFFFFu) << "no current track: the argument comes back";
    EXPECT_EQ(DLTracks[0].frameSize, 0u) << "no track should have been prepared";
    EXPECT_EQ(DLBlockFrames, 7u) << "the block count must not change for a bad track";
}

TEST_F(AnalysisParametersByRate, LiveInputKeepsTheBlockCounts) {
    MakeTrack(0, 44100, 0);
    // 16 and 8 differ from each other and from the usual 32 and 64, so replacing either one or
    // mixing them up would be noticed.
    DLBlockFrames = 16;
    DLOverlapFrames = 8;
    InputLayerTrack = 1;
    EXPECT_EQ(DLTrackPrepareAnalysis(0, 1, kAnalysisModeDefault), 512u);
    EXPECT_EQ(DLBlockFrames, 16u) << "running live input must keep the block count";
    EXPECT_EQ(DLOverlapFrames, 8u) << "running live input must keep the look-back margin";
    // 22050 / 512 / 16 = 2.69 Hz, four times the step that the usual 64 frames would give.
    EXPECT_FLOAT_EQ(DLTracks[0].bandStep, 22050.0f / 512.0f / 16.0f) << "the band step uses the kept count";
}

TEST_F(AnalysisParametersByRate, RecordingIntoANewTrackSilencesPlayback) {
    DLTrack& track = MakeTrack(0, 44100, 0);
    // Both bits are set so that the test can tell clearing one bit from wiping the whole flag
    // word.
    track.flags |= kTrackFlagCutClear | kTrackFlagPassDone;
    CaptureRecordingFlags[1] = 1;
    DLTrackPrepareAnalysis(0, 1, kAnalysisModeDefault);
    EXPECT_EQ(track.flags & kTrackFlagCutClear, 0) << "recording should clear the track's bit 2";
    EXPECT_NE(track.flags & kTrackFlagPassDone, 0) << "recording must leave the other flag bits";
    EXPECT_EQ(PlaybackModeSetting, kPlaybackModeSilent) << "recording should switch playback to the silent mode";

    DLTrack& idle = MakeTrack(1, 44100, 0);
    idle.flags |= kTrackFlagCutClear;
    CaptureRecordingFlags[1] = 0;
    // The first half left playback silent, so the audio mode is set again; otherwise the last
    // check could not tell whether the idle track changed it.
    PlaybackModeSetting = kPlaybackModeAudio;
    DLTrackPrepareAnalysis(1, 1, kAnalysisModeDefault);
    EXPECT_NE(idle.flags & kTrackFlagCutClear, 0) << "without a recording bit 2 stays";
    EXPECT_EQ(PlaybackModeSetting, kPlaybackModeAudio) << "without a recording the playback mode stays";
}

TEST_F(AnalysisParametersByRate, FramesTimesAndSamplesConvert) {
    MakeTrack(0, 44100, 1000);
    DLTrackPrepareAnalysis(0, 1, kAnalysisModeDefault);
    const double step = DLTracks[0].timeStep;

    EXPECT_EQ(DLTrackFrameCount(-1), 1000u) << "frame count of the current track";
    EXPECT_EQ(DLTrackFrameCount(9), 0u) << "a bad track has no frames";
    EXPECT_DOUBLE_EQ(DLFrameToTime(10, 0), 10 * step) << "frame 10 starts 10 steps in";
    EXPECT_DOUBLE_EQ(DLFrameToTime(10, 9), 0.0) << "a bad track gives time 0";
    EXPECT_DOUBLE_EQ(DLFrameEndTime(10, -1), 11 * step) << "frame 10 ends at the start of frame 11";
    EXPECT_DOUBLE_EQ(DLTimeToFrameExact(0, -5.0), 0.0) << "a time before the start is frame 0";
    // The conversion adds 1 ms to the time before dividing by the step: 10 + 0.001 / 0.01161 =
    // 10.086. This keeps a time that rounding puts just below a frame's start from falling into
    // the frame before.
    EXPECT_NEAR(DLTimeToFrameExact(0, 10 * step), 10.0 + 0.001 / step, 1e-9) << "fractional frame of a time";
    EXPECT_EQ(DLFrameToSample(10, 0), 5120u) << "frame 10 starts at sample 10 x 512";
    EXPECT_EQ(DLSamplesToFrame(5120, 0), 10u) << "sample 5120 lies in frame 10";
    // 5000 / 512 = 9.77 is cut down, not rounded, so the sample belongs to the frame that contains
    // it.
    EXPECT_EQ(DLSamplesToFrame(5000, 0), 9u) << "sample 5000 lies in frame 9";
    // The factor is 0.5001, not 0.5: 0.5001 x 0.673 + 21.533 gives about 21.87 Hz.
    EXPECT_NEAR(DLBinToFrequency(0), 0.5001f * DLTracks[0].bandStep + DLTracks[0].bandOrigin, 1e-4)
        << "centre of band 0";

    // The byte count uses the engine's source format, not the track's: 512 x 64 samples at 3 bytes
    // each make 98304 bytes.
    DLSourceFormat.bitsPerSample = 24;
    EXPECT_EQ(DLBlockSamples(), 512u * 64) << "block samples of the current track";
    EXPECT_EQ(DLOverlapSamples(), 512u * 64) << "look-back samples of the current track";
    EXPECT_EQ(DLBlockBytes(), 512u * 64 * 3) << "block bytes at 24 bits";
    EXPECT_FLOAT_EQ(DLOverlapSeconds(), 512.0f * 64 / 44100.0f) << "look-back seconds";
    DLCurrentTrack = -1;
    EXPECT_EQ(DLBlockSamples(), 0u) << "no current track has no blocks";
}

}  // namespace
