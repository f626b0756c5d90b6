// Clip Start, the voice delay and Reverse on small bodies filled with recognisable samples: which frame's
// data ends up in which frame, which frames fall silent, what a percussion body keeps in place, and
// that Reverse touches only render bodies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "applier_fixture.h"
#include "document/notes/note_step_array.h"
#include "render/effects/frame_move_appliers.h"

namespace {

// A body of `frames` 10 ms frames, two harmonics (two layers and one), recognisable samples, a target
// pitch of 100 + t Hz and a data pitch of 500 + t Hz in frame t, and durations of (t + 1) ms.
BodyPtr SampleBody(int32_t frames, bool percussion = false) {
    BodyPtr body = MakeBody(frames, {2, 1}, percussion);
    FillTestSamples(body.get());
    for (int32_t t = 0; t < NoteDataPitchFrameCount(body.get()); ++t) {
        body->pitch[t] = 100.0f + t;
        body->formant[t] = 500.0f + t;
    }
    EXPECT_EQ(NoteDataResetStepArray(body.get()), 1) << "the duration array could not be made";
    for (int32_t t = 0; t < frames; ++t) body->stepArray[t] = 0.001f * (t + 1);
    return body;
}

// Expects frame `to` to hold what frame `from` held when SampleBody made it (amplitudes, phases, pans,
// durations; pitches and frequencies only on a pitched body).
void ExpectFrameFrom(const DLNoteData* body, int32_t to, int32_t from) {
    const bool pitched = !NoteDataIsPercussion(body);
    for (uint32_t k = 0; k < 2; ++k) {
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
            EXPECT_EQ(AmplitudeOf(body, k, l, to), TestAmplitude(k, l, from)) << "frame " << to << " amplitude";
            EXPECT_EQ(PhaseOf(body, k, l, to), TestPhase(k, l, from)) << "frame " << to << " phase";
            EXPECT_EQ(PanOf(body, k, l, to), TestPan(k, l, from)) << "frame " << to << " pan";
            if (pitched) {
                EXPECT_EQ(FrequencyOf(body, k, l, to), TestFrequency(k, l, from)) << "frame " << to << " frequency";
            }
        }
    }
    EXPECT_FLOAT_EQ(body->stepArray[to], 0.001f * (from + 1)) << "frame " << to << " duration";
    if (!pitched) return;
    EXPECT_FLOAT_EQ(body->pitch[to], 100.0f + from) << "frame " << to << " target pitch";
    EXPECT_FLOAT_EQ(body->formant[to], 500.0f + from) << "frame " << to << " data pitch";
}

void ExpectSilent(const DLNoteData* body, int32_t t, bool silent) {
    for (uint32_t k = 0; k < 2; ++k) {
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
            EXPECT_EQ(AmplitudeOf(body, k, l, t) == 0, silent)
                << "frame " << t << (silent ? " still sounds" : " fell silent");
        }
    }
}

// A percussion body keeps its one pitch and one frequency per layer wherever its frames move.
void ExpectPercussionPitchKept(const DLNoteData* body) {
    EXPECT_FLOAT_EQ(body->pitch[0], 100.0f) << "the percussion note's pitch moved";
    EXPECT_FLOAT_EQ(body->formant[0], 500.0f) << "the percussion note's data pitch moved";
    EXPECT_EQ(FrequencyOf(body, 0, 1, 0), TestFrequency(0, 1, 0)) << "a percussion frequency moved";
}

using ClipStartApplier = ApplierFixture;

TEST_F(ClipStartApplier, DropsTheOpeningAndSilencesTheFreedEnd) {
    for (bool percussion : {false, true}) {
        SCOPED_TRACE(percussion ? "percussion" : "pitched");
        BodyPtr body = SampleBody(40, percussion);
        ClipStartApply(body.get(), &Entry(23, {0.25f}), 0, 40, 1, 0.0f);
        for (int32_t t = 0; t < 15; ++t) ExpectFrameFrom(body.get(), t, t + 25);
        for (int32_t t = 15; t < 40; ++t) ExpectSilent(body.get(), t, true);
        if (percussion) ExpectPercussionPitchKept(body.get());
    }
}

TEST_F(ClipStartApplier, LongerThanTheNoteSilencesItWhollyAndZeroDoesNothing) {
    BodyPtr body = SampleBody(10);
    ClipStartApply(body.get(), &Entry(23, {0.25f}), 0, 10, 1, 0.0f);
    for (int32_t t = 0; t < 10; ++t) ExpectSilent(body.get(), t, true);

    BodyPtr kept = SampleBody(10);
    ClipStartApply(kept.get(), &Entry(23, {0.004f}), 0, 10, 1, 0.0f);  // under half a frame
    for (int32_t t = 0; t < 10; ++t) ExpectFrameFrom(kept.get(), t, t);
}

// Bars of 2 s in 4/4: one beat is 0.5 s.
class VoiceDelayApplier : public ApplierFixture {
protected:
    void SetUp() override {
        ApplierFixture::SetUp();
        SetBars(0.0f, {2.0f, 4.0f, 6.0f});
    }
};

TEST_F(VoiceDelayApplier, MovesFramesLaterByTheNoteValue) {
    struct Row {
        const char* name;
        float noteValue, count;
        int32_t frames;  // the delay in frames
    };
    const Row rows[] = {
        {"one eighth (half a beat)", 5.0f, 1.0f, 25},
        {"two sixteenths", 4.0f, 2.0f, 25},
        {"one beat", 6.0f, 1.0f, 50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (bool percussion : {false, true}) {
            SCOPED_TRACE(percussion ? "percussion" : "pitched");
            BodyPtr body = SampleBody(40, percussion);
            VoiceDelayApply(body.get(), &Entry(24, {row.noteValue, row.count}), 0, 40, 1, 0.0f);
            const int32_t n = std::min(row.frames, 40);
            for (int32_t t = n; t < 40; ++t) ExpectFrameFrom(body.get(), t, t - n);
            for (int32_t t = 0; t < n; ++t) ExpectSilent(body.get(), t, true);
            if (percussion) ExpectPercussionPitchKept(body.get());
        }
    }
}

TEST_F(VoiceDelayApplier, NothingWithoutACountOrBars) {
    BodyPtr body = SampleBody(40);
    VoiceDelayApply(body.get(), &Entry(24, {5.0f, 0.0f}), 0, 40, 1, 0.0f);
    for (int32_t t = 0; t < 40; ++t) ExpectFrameFrom(body.get(), t, t);

    DLTrackFreeContents(&DLTracks[0]);
    DLTracks[0].barCount = 0;
    SetTrackEnd(100.0f);
    VoiceDelayApply(body.get(), &Entry(24, {5.0f, 1.0f}), 0, 40, 1, 0.0f);
    for (int32_t t = 0; t < 40; ++t) ExpectFrameFrom(body.get(), t, t);
}

using ReverseApplier = ApplierFixture;

TEST_F(ReverseApplier, FullStrengthSwapsMirrorFramesOfARenderBody) {
    for (bool percussion : {false, true}) {
        SCOPED_TRACE(percussion ? "percussion" : "pitched");
        BodyPtr body = SampleBody(5, percussion);
        body->flags |= kNoteDataRefreshRender;
        EXPECT_TRUE(ReverseApply(body.get(), &Entry(13, {100.0f}), 0.0f)) << "Reverse reported no change";
        const int32_t from[] = {4, 3, 2, 1, 0};
        for (int32_t t = 0; t < 5; ++t) {
            for (uint32_t k = 0; k < 2; ++k) {
                for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
                    EXPECT_EQ(AmplitudeOf(body.get(), k, l, t), TestAmplitude(k, l, from[t])) << "frame " << t;
                    EXPECT_EQ(PhaseOf(body.get(), k, l, t), TestPhase(k, l, from[t])) << "frame " << t;
                    EXPECT_EQ(PanOf(body.get(), k, l, t), TestPan(k, l, from[t])) << "frame " << t;
                    if (!percussion) {
                        EXPECT_EQ(FrequencyOf(body.get(), k, l, t), TestFrequency(k, l, from[t])) << "frame " << t;
                    }
                }
            }
            if (!percussion) {
                EXPECT_FLOAT_EQ(body->pitch[t], 100.0f + from[t]) << "frame " << t << " pitch";
            }
            EXPECT_FLOAT_EQ(body->stepArray[t], 0.001f * (t + 1)) << "Reverse moved frame " << t << "'s duration";
        }
        if (percussion) ExpectPercussionPitchKept(body.get());
    }
}

TEST_F(ReverseApplier, HalfStrengthAveragesEachPair) {
    BodyPtr body = SampleBody(4);
    body->flags |= kNoteDataRefreshRender;
    ReverseApply(body.get(), &Entry(13, {50.0f}), 0.0f);
    for (int32_t t = 0; t < 4; ++t) {
        const int32_t j = 3 - t;
        // Each pair's amplitudes and pans add up to an odd number: the mean amplitude rounds up, the
        // mean pan (negative) away from zero.
        EXPECT_EQ(AmplitudeOf(body.get(), 1, 0, t), (TestAmplitude(1, 0, t) + TestAmplitude(1, 0, j) + 1) / 2)
            << "frame " << t << " amplitude is not the pair's average";
        EXPECT_EQ(PanOf(body.get(), 1, 0, t), -102) << "frame " << t << " pan is not the pair's average";
        EXPECT_FLOAT_EQ(body->pitch[t], 101.5f) << "frame " << t << " pitch is not the pair's average";
        EXPECT_FLOAT_EQ(FrequencyOf(body.get(), 1, 0, t), TestFrequency(1, 0, 0) + 0.375f)
            << "frame " << t << " frequency is not the pair's average";
    }
}

TEST_F(ReverseApplier, LeavesABodyThatIsNotARenderBodyAlone) {
    BodyPtr body = SampleBody(5);
    EXPECT_FALSE(ReverseApply(body.get(), &Entry(13, {100.0f}), 0.0f)) << "Reverse changed a stored note body";
    for (int32_t t = 0; t < 5; ++t) ExpectFrameFrom(body.get(), t, t);
}

}  // namespace
