// The single pitch of a note body: steady notes give their MIDI number, the onset and release are
// left out, glides into a steady part and vibrato do not pull the answer away, unusable bodies give
// 69, and the document's body is never changed by the estimate.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "body_fixture.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_pitch_estimation.h"

namespace {

// A body of three one-layer harmonics, all loud, whose fundamental at frame t is pitchAt(t); the
// harmonics sit at their multiples.
BodyPtr PitchedBody(int32_t frames, const std::function<double(int32_t)>& pitchAt) {
    BodyPtr body = MakeBody(frames, {1, 1, 1});
    for (int32_t t = 0; t < frames; ++t) {
        const float f = static_cast<float>(pitchAt(t));
        body->pitch[t] = f;
        body->formant[t] = f;
        for (uint32_t k = 0; k < 3; ++k) {
            body->harmonics[k]->amplitude[t] = 10000;
            body->harmonics[k]->frequency[t] = f * static_cast<float>(k + 1);
        }
    }
    return body;
}

// 0.15 s glide up three semitones from 185 Hz, then half a second at 220 Hz (time step 0.01 s).
double GlideThenSteady(int32_t t) { return t < 15 ? 185.0 * std::pow(2.0, 3.0 * t / 15.0 / 12.0) : 220.0; }

// +-30 cents at 6 Hz around 440 Hz (time step 0.01 s).
double Vibrato(int32_t t) { return 440.0 * std::pow(2.0, 0.3 / 12.0 * std::sin(2.0 * M_PI * 6.0 * t * 0.01)); }

}  // namespace

class NotePitchEstimate : public OneTrackFixture {};

TEST_F(NotePitchEstimate, FixturesGiveTheirPitch) {
    struct Row {
        const char* name;
        int32_t frames;
        std::function<double(int32_t)> pitchAt;
        double expected;
        double tolerance;
    };
    const Row kRows[] = {
        {"steady 440 Hz", 80, [](int32_t) { return 440.0; }, 69.0, 1e-4},
        {"steady 261.63 Hz", 80, [](int32_t) { return 261.63; }, 60.0, 1e-3},
        {"five frames use frames 1 to 3", 5, [](int32_t t) { return t == 0 || t == 4 ? 880.0 : 440.0; }, 69.0, 1e-4},
        {"glide into steady 220 Hz", 65, GlideThenSteady, 57.0, 1e-3},
        {"vibrato of 30 cents at 6 Hz", 120, Vibrato, 69.0, 0.1},
        {"fundamental 0 everywhere", 40, [](int32_t) { return 0.0; }, 69.0, 1e-4},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = PitchedBody(row.frames, row.pitchAt);
        const float pitch = NoteDataPitchStatistics(body.get(), 1, -1, -1, false, -1);
        EXPECT_NEAR(pitch, row.expected, row.tolerance) << "estimate off by " << pitch - row.expected;
    }
}

TEST_F(NotePitchEstimate, GlideIsFlattenedAndMarkedOnAWorkingCopy) {
    BodyPtr body = PitchedBody(65, GlideThenSteady);
    std::vector<float> weights(65, 30000.0f);
    std::vector<uint8_t> mask(65, 0);
    NoteDataMarkGlides(body.get(), weights.data(), mask.data(), 1, -1);
    for (int32_t t = 1; t < 15; ++t) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(mask[t] & kPitchMaskGlide) << "a glide frame was not excluded";
        EXPECT_FALSE(mask[t] & kPitchMaskLongGlide) << "a 0.15 s glide counted as long";
        EXPECT_NEAR(body->pitch[t], 220.0f, 1e-3f) << "the glide was not flattened to the steady part";
        EXPECT_NEAR(body->harmonics[1]->frequency[t], 440.0f, 1e-2f) << "the harmonics did not follow";
    }
    for (int32_t t = 16; t < 65; ++t) EXPECT_EQ(mask[t], 0) << "a steady frame was marked: " << t;
}

TEST_F(NotePitchEstimate, TheDocumentBodyIsNeverChanged) {
    BodyPtr body = PitchedBody(65, GlideThenSteady);
    const float before = body->pitch[5];
    EXPECT_NEAR(NoteDataPitchStatistics(body.get(), 1, -1, -1, false, -1), 57.0f, 1e-3f);
    EXPECT_EQ(body->pitch[5], before) << "the estimate flattened the document's own body";
}

TEST_F(NotePitchEstimate, FormantStrideAndFrequency) {
    BodyPtr body = PitchedBody(60, [](int32_t) { return 440.0; });
    for (int32_t t = 0; t < 60; ++t) body->formant[t] = 220.0f;
    EXPECT_NEAR(NoteDataPitchStatistics(body.get(), 1, -1, -1, true, -1), 57.0f, 1e-4f) << "the formant was not used";
    EXPECT_NEAR(NoteDataPitchStatistics(body.get(), 3, -1, -1, false, -1), 69.0f, 1e-4f) << "a stride of 3 failed";
    EXPECT_NEAR(NoteDataMeanFrequency(body.get(), 1, -1, -1, false, -1), 440.0f, 1e-2f);
}

TEST_F(NotePitchEstimate, BadTrackOrNoBodyGivesZero) {
    BodyPtr body = PitchedBody(20, [](int32_t) { return 440.0; });
    EXPECT_EQ(NoteDataPitchStatistics(body.get(), 1, -1, -1, false, 3), 0.0f) << "a missing track gave a pitch";
    EXPECT_EQ(NoteDataMeanFrequency(body.get(), 1, -1, -1, false, 3), 0.0f) << "a missing track gave a frequency";
    EXPECT_EQ(NoteDataPitchStatistics(nullptr, 1, -1, -1, false, -1), 0.0f);
    EXPECT_EQ(NoteDataMeanFrequency(nullptr, 1, -1, -1, false, -1), 0.0f) << "no body gave a frequency";
    DLCurrentTrack = -1;
    EXPECT_EQ(NoteDataPitchStatistics(body.get(), 1, -1, -1, false, -1), 0.0f) << "no current track gave a pitch";
}

TEST_F(NotePitchEstimate, TimeStepZeroTrimsAQuarterAndStaysDefined) {
    SetUpTrack(0.0, 44100, 0);
    // Frames 0..9 and 30..39 are an octave off; a quarter of 40 frames is trimmed at each end.
    BodyPtr body = PitchedBody(40, [](int32_t t) { return t < 10 || t >= 30 ? 880.0 : 440.0; });
    EXPECT_NEAR(NoteDataPitchStatistics(body.get(), 1, -1, -1, false, -1), 69.0f, 1e-4f)
        << "with no time step the quarter bounds should decide the window";
    EXPECT_EQ(DLSecondsToFrame(-1, 0.5), 0u) << "seconds to frames with a step of 0";
}

TEST_F(NotePitchEstimate, VibratoIsFlattenedWhenItsRunEnds) {
    // One second of vibrato, then an octave jump that ends the run.
    BodyPtr body = PitchedBody(120, [](int32_t t) { return t < 100 ? Vibrato(t) : 880.0; });
    std::vector<float> weights(120, 30000.0f);
    std::vector<uint8_t> mask(120, 0);
    NoteDataFlattenVibrato(body.get(), weights.data(), mask.data(), 1, -1);
    int32_t flattened = 0;
    for (int32_t t = 0; t < 100; ++t) {
        if (!(mask[t] & kPitchMaskVibrato)) continue;
        ++flattened;
        EXPECT_NEAR(body->pitch[t], 440.0f, 10.0f) << "frame " << t << " was not flattened near the centre";
        EXPECT_NEAR(body->harmonics[2]->frequency[t], 3.0f * body->pitch[t], 0.05f) << "harmonics did not follow";
    }
    EXPECT_GT(flattened, 60) << "most vibrato frames should be flattened";
    for (int32_t t = 100; t < 120; ++t) EXPECT_EQ(mask[t], 0) << "a frame after the run was marked: " << t;
}
