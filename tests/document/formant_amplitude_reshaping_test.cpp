// Reshaping harmonic amplitudes when a note's pitch moves away from its formant: a ratio near 1 changes
// nothing, each new harmonic gathers the old harmonics under its window (edge harmonics by their
// share), the lowest harmonics keep the larger value, and the frame walk copies pitch into formant.
#include <gtest/gtest.h>

#include <vector>

#include "body_fixture.h"
#include "document/notes/amplitude_reshaping.h"

namespace {

// A one-frame body of `harmonics` one-layer harmonics with the given amplitudes, and scratch for it.
struct OneFrameBody {
    explicit OneFrameBody(const std::vector<uint16_t>& amps) : body(MakeBody(1, std::vector<uint8_t>(amps.size(), 1))) {
        for (size_t k = 0; k < amps.size(); ++k) body->harmonics[k]->amplitude[0] = amps[k];
        storage.assign(amps.size(), std::vector<float>(1));
        for (size_t k = 0; k < amps.size(); ++k) scratch[k] = storage[k].data();
    }
    uint16_t Amp(uint32_t k) const { return body->harmonics[k]->amplitude[0]; }
    BodyPtr body;
    std::vector<std::vector<float>> storage;
    float* scratch[48] = {};
};

}  // namespace

TEST(FormantAmplitudeReshaping, RatioNearOneLeavesTheFrame) {
    OneFrameBody frame({1000, 800, 600, 400});
    HarmonicAmplitudesRescale(frame.body.get(), 0, frame.scratch, nullptr, nullptr, 1000.0f, 1000.5f);
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(frame.Amp(k), std::vector<uint16_t>({1000, 800, 600, 400})[k]);
    HarmonicAmplitudesRescale(frame.body.get(), 0, frame.scratch, nullptr, nullptr, 0.0f, 300.0f);
    EXPECT_EQ(frame.Amp(1), 800) << "a frame without a formant was reshaped";
}

TEST(FormantAmplitudeReshaping, DoubledPitchGathersTheWindowOfOldHarmonics) {
    const std::vector<uint16_t> old = {1000, 800, 600, 400, 200, 100};
    OneFrameBody frame(old);
    HarmonicAmplitudesRescale(frame.body.get(), 0, frame.scratch, nullptr, nullptr, 100.0f, 200.0f);
    // k = 1: window [2, 4): half of old harmonic 2, all of 3, half of 4.
    EXPECT_EQ(frame.Amp(1), static_cast<uint16_t>(0.5 * 800 + 600 + 0.5 * 400))
        << "the second harmonic did not gather its window";
    // k = 0: window [0, 2): all of old harmonic 1 and half of 2 (harmonic 0 does not exist).
    EXPECT_EQ(frame.Amp(0), static_cast<uint16_t>(1000 + 0.5 * 800)) << "the fundamental did not gather its window";
    // k = 2: window [4, 6): half of 4, all of 5, half of 6.
    EXPECT_EQ(frame.Amp(2), static_cast<uint16_t>(0.5 * 400 + 200 + 0.5 * 100));
}

TEST(FormantAmplitudeReshaping, LowHarmonicsKeepTheLargerValueAndQuietOnesDoNotCount) {
    OneFrameBody frame({1000, 3, 3000});
    // r = 0.5: harmonic k gathers [0.75 + k/2, + 0.5); k + 1 <= 1.5 keeps the larger value.
    HarmonicAmplitudesRescale(frame.body.get(), 0, frame.scratch, nullptr, nullptr, 200.0f, 100.0f);
    EXPECT_EQ(frame.Amp(0), 1000) << "the fundamental lost level it had before the reshape";
    // k = 1: window [1.25, 1.75): a quarter of old harmonic 1; old harmonic 2 (3) is too quiet to count.
    EXPECT_EQ(frame.Amp(1), 250) << "an amplitude below 4 was counted";
}

TEST(FormantAmplitudeReshaping, FrameWalkCopiesPitchIntoFormant) {
    BodyPtr body = MakeBody(3, {1, 1}, false, 0.01f, 100.0f);
    for (int32_t t = 0; t < 3; ++t) {
        body->pitch[t] = 200.0f;
        body->harmonics[0]->amplitude[t] = 1000;
        body->harmonics[1]->amplitude[t] = 1000;
    }
    NoteDataResampleFrames(body.get(), true, nullptr, nullptr, 1, -1);
    EXPECT_EQ(body->formant[0], 100.0f) << "a frame before the from frame was changed";
    EXPECT_EQ(body->harmonics[1]->amplitude[0], 1000);
    EXPECT_EQ(body->formant[1], 200.0f) << "the formant did not follow the pitch";
    EXPECT_EQ(body->formant[2], 200.0f);
    EXPECT_EQ(body->harmonics[1]->amplitude[1], 500) << "the reshaped frame did not take half of harmonic 2";
}
