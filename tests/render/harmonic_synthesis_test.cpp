// Harmonic synthesis into planar buffers: a steady partial against a directly computed sine, the flat
// envelope of equal frames, the partials that must produce nothing, writes kept inside the buffer, the
// 10 ms edges of a playback's first and last blocks, inaudible tails, voice delays and layer passes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "render/harmonic_synthesis.h"
#include "render_track_fixture.h"

namespace {

constexpr double kSynthesisRate = 48000.0;
constexpr int32_t kFrameSamples = 480;  // 0.01 s at 48000 Hz

// Mixes harmonic 0, layer 0 of the body into buffers covering [0, n), not at playback.
void MixWhole(StereoBuffers& buffers, const DLNoteData* body, int32_t noteStart, bool playback = false) {
    DLMixHarmonicLayer(buffers.channels, body, 0, noteStart, 0, 0, buffers.length, 0, buffers.length, 0, 2, playback,
                       kFrameSamples / 2, kFrameSamples);
}

}  // namespace

class HarmonicSynthesis : public RenderTrackFixture {};

TEST_F(HarmonicSynthesis, SteadyPartialMatchesDirectSine) {
    struct Row {
        const char* name;
        float freq;
        float amp;
        double phase0;
        double phase1;
    };
    const Row kRows[] = {
        {"1001.3 Hz", 1001.3f, 1000.0f, 0.3, 1.9},
        {"low 55 Hz", 55.0f, 20000.0f, 0.0, 3.0},
        {"high 9876.5 Hz", 9876.5f, 500.0f, 6.0, 0.1},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const int32_t frames = 8;
        BodyPtr body = SteadyPartial(frames, row.freq, row.amp, row.phase0, row.phase1);
        const int32_t noteStart = 1000;
        StereoBuffers buffers(noteStart + (frames + 2) * kFrameSamples);
        MixWhole(buffers, body.get(), noteStart);

        // From the middle of the first frame to the middle of the last, two windows always overlap.
        double worst = 0.0;
        for (int32_t n = noteStart + kFrameSamples / 2; n < noteStart + (frames - 1) * kFrameSamples; ++n) {
            const double turn = kTwoPi * row.freq * (n - noteStart) / kSynthesisRate;
            worst = std::max(worst, std::fabs(buffers.left[n] - row.amp * std::sin(row.phase0 + turn)));
            worst = std::max(worst, std::fabs(buffers.right[n] - row.amp * std::sin(row.phase1 + turn)));
        }
        EXPECT_LT(worst, row.amp * 5e-4) << "the rendered partial strays from the sine it stands for by " << worst;
        EXPECT_TRUE(buffers.GuardsIntact()) << "synthesis wrote past the end of its buffers";
    }
}

TEST_F(HarmonicSynthesis, EqualFramesGiveFlatEnvelopeWithLinearEdges) {
    // Channel 1 runs a quarter turn ahead, so the envelope is the length of the (left, right) vector.
    const int32_t frames = 6;
    const float amp = 8000.0f;
    BodyPtr body = SteadyPartial(frames, 700.0f, amp, 0.5, 0.5 + kTwoPi / 4);
    const int32_t noteStart = kFrameSamples;
    StereoBuffers buffers((frames + 3) * kFrameSamples);
    MixWhole(buffers, body.get(), noteStart);

    const int32_t half = kFrameSamples / 2;
    for (int32_t n = 0; n < buffers.length; n += 7) {
        const double envelope = std::hypot(buffers.left[n], buffers.right[n]);
        double expected = 0.0;
        const int32_t riseStart = noteStart - half;
        const int32_t fallEnd = noteStart + frames * kFrameSamples + half;
        if (n >= riseStart && n < noteStart + half) expected = amp * (n - riseStart) / (2.0 * half);
        else if (n >= noteStart + half && n < fallEnd - 2 * half) expected = amp;
        else if (n >= fallEnd - 2 * half && n < fallEnd) expected = amp * (fallEnd - n) / (2.0 * half);
        EXPECT_NEAR(envelope, expected, amp * 1e-3) << "the envelope at sample " << n << " is not the linear "
                                                    << "interpolation of equal frame amplitudes";
    }
}

TEST_F(HarmonicSynthesis, PartialsThatCannotSoundProduceNothing) {
    struct Row {
        const char* name;
        float freq;
        int32_t count;
        float amp;
    };
    const Row kRows[] = {
        {"exactly half the rate", 24000.0f, 480, 1000.0f},
        {"above half the rate", 30000.0f, 480, 1000.0f},
        {"zero frequency", 0.0f, 480, 1000.0f},
        {"one-sample frame", 440.0f, 1, 1000.0f},
        {"zero amplitude", 440.0f, 480, 0.0f},
    };
    const double phases[2] = {0.7, 0.7};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        StereoBuffers buffers(2000);
        DLAddPartialFrame(buffers.channels, buffers.length, 500, row.count, phases, 0, 2, row.freq, row.amp);
        bool silent = true;
        for (int32_t n = 0; n < buffers.length; ++n) silent = silent && buffers.left[n] == 0.0f && buffers.right[n] == 0.0f;
        EXPECT_TRUE(silent) << "a partial that cannot sound left samples in the buffer";
    }
}

TEST_F(HarmonicSynthesis, FramesAtTheBufferEdgesWriteOnlyInsideIt) {
    struct Row {
        const char* name;
        int32_t startPos;
    };
    const Row kRows[] = {{"window starts before the buffer", -300}, {"window ends after it", 900},
                         {"frame wider than the buffer", -2000}};
    const double phases[2] = {1.0, 2.0};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        StereoBuffers buffers(1000);
        DLAddPartialFrame(buffers.channels, buffers.length, row.startPos, 4000, phases, 0, 2, 440.0f, 1000.0f);
        EXPECT_TRUE(buffers.GuardsIntact()) << "a frame at the buffer edge wrote outside the buffer";
    }
}

TEST_F(HarmonicSynthesis, PanAndMonoOutputSetChannelGains) {
    const double phases[2] = {kTwoPi / 4, kTwoPi / 4};  // both channels start at their peak
    struct Row {
        const char* name;
        int32_t pan;
        uint32_t channels;
        float left;
        float right;
    };
    const Row kRows[] = {{"centre", 0, 2, 1.0f, 1.0f}, {"full left", -32767, 2, 2.0f, 0.0f},
                         {"full right", 32767, 2, 0.0f, 2.0f}, {"mono ignores pan", 32767, 1, 1.0f, 0.0f}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        StereoBuffers buffers(1000);
        DLAddPartialFrame(buffers.channels, buffers.length, 400, 200, phases, row.pan, row.channels, 10.0f, 100.0f);
        // At startPos + half the window is at 1; the 10 Hz sine has turned 100 samples past its peak.
        const float peak = 100.0f * static_cast<float>(std::cos(kTwoPi * 10.0 * 100.0 / kSynthesisRate));
        EXPECT_NEAR(buffers.left[500], peak * row.left, 0.05f) << "wrong left gain";
        EXPECT_NEAR(buffers.right[500], peak * row.right, 0.05f) << "wrong right gain";
    }
}

TEST_F(HarmonicSynthesis, FirstAndLastPlaybackBlocksLeaveTenMillisecondEdges) {
    const int32_t frames = 10;
    BodyPtr body = SteadyPartial(frames, 440.0f, 3000.0f, 0.0, 0.0);
    const int32_t length = frames * kFrameSamples;
    const int32_t half = kFrameSamples / 2;
    StereoBuffers plain(length);
    MixWhole(plain, body.get(), 0, true);

    PlaybackChunkAtStart = true;
    StereoBuffers first(length);
    MixWhole(first, body.get(), 0, true);
    PlaybackChunkAtStart = false;
    // Frame 0 starts inside the first 10 ms and is left out; frame 1 rises from 480 - 240.
    for (int32_t n = 0; n < kFrameSamples - half; ++n) {
        ASSERT_EQ(first.left[n], 0.0f) << "the first block sounds at sample " << n << ", inside its fade-in edge";
    }
    for (int32_t n = kFrameSamples + half; n < length - kFrameSamples; ++n) {
        ASSERT_EQ(first.left[n], plain.left[n]) << "the first block changed samples after its edge, at " << n;
    }

    PlaybackChunkAtEnd = true;
    StereoBuffers last(length);
    MixWhole(last, body.get(), 0, true);
    // The walk stops at the first frame ending at or after length - 480 (frame 8); frame 7 falls to 0 by
    // its end + 240.
    const int32_t silentFrom = 8 * kFrameSamples + half;
    for (int32_t n = silentFrom; n < length; ++n) {
        ASSERT_EQ(last.left[n], 0.0f) << "the last block still sounds at sample " << n << ", inside its fade-out edge";
    }
    EXPECT_NE(plain.left[silentFrom + 10], 0.0f) << "without the last-block flag the note should sound there";
}

TEST_F(HarmonicSynthesis, FaintTrailingFramesAreDroppedOnlyAtPlayback) {
    // At -6 dB a stored amplitude of 1 sounds at about 0.5: below the playback threshold of 1.0, above
    // the export threshold of 0.01.
    RenderLayerRow quieter;
    quieter.level = -768;
    SetLayers({quieter});
    const int32_t frames = 6;
    BodyPtr body = SteadyPartial(frames, 440.0f, 2000.0f, 0.0, 0.0);
    body->harmonics[0]->amplitude[4] = 1;
    body->harmonics[0]->amplitude[5] = 1;
    const int32_t length = (frames + 2) * kFrameSamples;
    const int32_t tailFrom = 4 * kFrameSamples + kFrameSamples / 2;  // frame 3 has faded out by here

    struct Row {
        const char* name;
        bool playback;
        bool tailSounds;
    };
    const Row kRows[] = {{"playback drops the faint tail", true, false}, {"export keeps it", false, true}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        StereoBuffers buffers(length);
        MixWhole(buffers, body.get(), 0, row.playback);
        double tail = 0.0;
        for (int32_t n = tailFrom; n < length; ++n) tail += std::fabs(buffers.left[n]);
        EXPECT_EQ(tail > 0.0, row.tailSounds) << "the faint trailing frames were mixed wrongly";
        EXPECT_NE(buffers.left[2 * kFrameSamples + 100], 0.0f) << "the audible frames must sound either way";
    }
}

TEST_F(HarmonicSynthesis, VoiceOffsetDelaysTheWholePartial) {
    BodyPtr body = SteadyPartial(4, 523.25f, 4000.0f, 1.0, 2.0);
    const int32_t length = 8 * kFrameSamples;
    StereoBuffers direct(length);
    MixWhole(direct, body.get(), kFrameSamples);
    body->renderTimeOffset = 0.005f;  // 240 samples
    StereoBuffers delayed(length);
    MixWhole(delayed, body.get(), kFrameSamples);
    for (int32_t n = 0; n + 240 < length; ++n) {
        ASSERT_EQ(delayed.left[n + 240], direct.left[n]) << "the delayed voice is not the voice moved by 5 ms at " << n;
    }
}

TEST_F(HarmonicSynthesis, BodyLayerPassMixesThatLayerOfEveryHarmonicThatHasIt) {
    BodyPtr body = MakeBody(4, {2, 1}, false, 0.01f, 300.0f);
    FillTestSamples(body.get());
    const int32_t length = 6 * kFrameSamples;
    StereoBuffers pass(length);
    EXPECT_EQ(DLMixBodyLayer(pass.channels, body.get(), 0, 0, length, kFrameSamples, 1, 2, kFrameSamples / 2,
                             kFrameSamples),
              1)
        << "a body layer pass did not report success";
    StereoBuffers expected(length);
    DLMixHarmonicLayer(expected.channels, body.get(), 0, kFrameSamples, 0, 0, length, 0, length, 1, 2, false,
                       kFrameSamples / 2, kFrameSamples);
    bool sounded = false;
    for (int32_t n = 0; n < length; ++n) {
        ASSERT_EQ(pass.left[n], expected.left[n]) << "pass 1 mixed something besides harmonic 0's second layer";
        sounded = sounded || pass.left[n] != 0.0f;
    }
    EXPECT_TRUE(sounded) << "pass 1 left out harmonic 0's second layer";
}

TEST_F(HarmonicSynthesis, PercussionFrameAsOnePieceSoundsLikeThePitchedFrame) {
    // With a frame step as long as the frame, each percussion frame is a single piece restarted at its
    // stored phases, exactly what the pitched road mixes for the same frame.
    BodyPtr pitched = SteadyPartial(1, 880.0f, 3000.0f, 0.4, 0.9);
    BodyPtr percussion = SteadyPartial(1, 880.0f, 3000.0f, 0.4, 0.9, 0.01f, true);
    const int32_t length = 4 * kFrameSamples;
    StereoBuffers a(length);
    StereoBuffers b(length);
    MixWhole(a, pitched.get(), kFrameSamples);
    std::srand(11);
    MixWhole(b, percussion.get(), kFrameSamples);
    for (int32_t n = 0; n < length; ++n) {
        ASSERT_NEAR(b.left[n], a.left[n], 1e-3f) << "a one-piece percussion frame differs at sample " << n;
    }

    // Short pieces restart the phases: the sound changes but stays inside the buffers.
    std::srand(11);
    StereoBuffers pieces(length);
    DLMixHarmonicLayer(pieces.channels, percussion.get(), 0, kFrameSamples, 0, 0, length, 0, length, 0, 2, false,
                       kFrameSamples / 2, 100);
    bool differs = false;
    for (int32_t n = 0; n < length; ++n) differs = differs || pieces.left[n] != a.left[n];
    EXPECT_TRUE(differs) << "short percussion pieces should restart the stored phases";
    EXPECT_TRUE(pieces.GuardsIntact()) << "percussion pieces wrote past the end of the buffers";
}
