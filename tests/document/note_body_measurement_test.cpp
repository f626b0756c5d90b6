// Measurements of note bodies: the onset peak level over its half-second or two-thirds window, summed
// energies, pans, loudness, time steps, and the track's frame, decibel and pitch conversions, with a
// time step of 0 giving defined answers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "body_fixture.h"
#include "document/harmonics/loudness_tables.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_step_array.h"

namespace {

// A one-harmonic body whose frame t sums to t + 1, so the peak of the first n frames is n.
BodyPtr RampBody(int32_t frames, float timeStep) {
    BodyPtr body = MakeBody(frames, {1}, false, timeStep);
    // Amplitudes are unsigned 16-bit values, so the ramp holds for up to 65535 frames; one frame
    // more would wrap to 0.
    for (int32_t t = 0; t < frames; ++t) body->harmonics[0]->amplitude[t] = static_cast<uint16_t>(t + 1);
    return body;
}

}  // namespace

// Supplies one track with a time step of 0.01 s. The tests reach it as track 0 or as -1, the
// current track, and use higher indexes such as 3, 4 or 5 for a track that does not exist.
class NoteBodyMeasurement : public OneTrackFixture {};

TEST_F(NoteBodyMeasurement, ConversionsGiveTheDocumentedValues) {
    struct Row { const char* name; double measured; double expected; double tolerance; };
    // Decibels are relative to 32767, so 65535 is about twice full scale, or +6.02 dB, while zero
    // and negative input give the floor of -193. Frames are rounded to the nearest: at 0.01 s,
    // 0.026 s is 2.6 frames and gives 3, 0.024 s gives 2. Pitch 57 lies 12 semitones below 69,
    // which halves 440 Hz to 220.
    const Row kRows[] = {
        {"dB of 32767", AmplitudeToDecibels(32767.0f), 0.0, 1e-6},
        {"dB of 0", AmplitudeToDecibels(0.0f), -193.0, 0.0},
        {"dB of -5", AmplitudeToDecibels(-5.0f), -193.0, 0.0},
        {"dB of 65535", AmplitudeToDecibels(65535.0f), 6.0206, 1e-3},
        {"-0.5 s to frames", static_cast<double>(DLSecondsToFrame(-1, -0.5)), 0.0, 0.0},
        {"0.026 s to frames", static_cast<double>(DLSecondsToFrame(-1, 0.026)), 3.0, 0.0},
        {"0.024 s to frames", static_cast<double>(DLSecondsToFrame(0, 0.024)), 2.0, 0.0},
        {"seconds on a missing track", static_cast<double>(DLSecondsToFrame(5, 1.0)), 0.0, 0.0},
        {"10 frames to seconds", DLFramesToSeconds(10, -1), 0.1, 1e-12},
        {"frames on a missing track", DLFramesToSeconds(10, 3), 0.0, 0.0},
        {"440 Hz to pitch", DLFrequencyToPitch(440.0, 440.0), 69.0, 1e-9},
        {"261.63 Hz to pitch", DLFrequencyToPitch(261.63, 440.0), 60.0, 1e-3},
        {"pitch 69 to Hz", DLPitchToFrequency(69.0, 440.0), 440.0, 1e-9},
        {"pitch 57 to Hz", DLPitchToFrequency(57.0, 440.0), 220.0, 1e-9},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // A tolerance of 0.0 makes EXPECT_NEAR demand equality. Only rows with a fixed or whole
        // result use it; the computed logarithms and powers get some slack.
        EXPECT_NEAR(row.measured, row.expected, row.tolerance) << "conversion off by " << row.measured - row.expected;
    }
}

TEST_F(NoteBodyMeasurement, MeanValueLooksAtHalfASecondOrTwoThirdsOfTheRange) {
    struct Row { const char* name; int32_t frames; float step; float expected; };
    // The window is the shorter of half a second and two thirds of the range. At 0.01 s half a
    // second is 50 frames, so 300 frames give 50 (not 200) and 30 frames give 20. A step of 0
    // cannot turn seconds into frames, which leaves two thirds: 200 of 300. One frame still
    // counts, although two thirds of it would truncate to 0.
    const Row kRows[] = {
        {"300 frames: half a second", 300, 0.01f, 50.0f},
        {"30 frames: two thirds", 30, 0.01f, 20.0f},
        {"1 frame", 1, 0.01f, 1.0f},
        {"step 0, 30 frames: two thirds", 30, 0.0f, 20.0f},
        {"step 0, 300 frames: two thirds", 300, 0.0f, 200.0f},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = RampBody(row.frames, row.step);
        // The bounds -1, -1 select the whole body, and a step argument of 0 means the body's own
        // step.
        EXPECT_EQ(NoteDataMeanValue(body.get(), -1, -1, nullptr, 0.0f), row.expected) << "wrong onset window";
        EXPECT_EQ(NoteDataVolumeLevel(body.get(), nullptr, -1, -1, nullptr), row.expected);
    }
    BodyPtr body = RampBody(300, 0.01f);
    EXPECT_EQ(NoteDataMeanValue(body.get(), 10, 10, nullptr, 0.0f), 0.0f) << "an empty range has a level";
    // With 0.1 s per frame half a second is 5 frames, so the ramp peaks at 5 instead of 50.
    EXPECT_EQ(NoteDataMeanValue(body.get(), -1, -1, nullptr, 0.1f), 5.0f) << "a given step was not used";
    // A zero entry leaves its harmonic out, whereas a null mask, as in the calls above, leaves out
    // none.
    const uint8_t mask[kMaxHarmonics] = {0};
    EXPECT_EQ(NoteDataMeanValue(body.get(), -1, -1, mask, 0.0f), 0.0f) << "a masked harmonic still counted";
    EXPECT_EQ(NoteDataMeanValue(nullptr, -1, -1, nullptr, 0.0f), 0.0f);
}

TEST_F(NoteBodyMeasurement, HarmonicEnergyClampsTheFrameAndSkipsShortHarmonics) {
    BodyPtr body = MakeBody(4, {1, 2, 3});
    FillTestSamples(body.get());
    const auto amp = [](uint32_t k, uint32_t l, int32_t t) { return static_cast<float>(TestAmplitude(k, l, t)); };
    // The last two numbers are a harmonic range with an exclusive end, except that 0, 0 means
    // every harmonic. So 1, 2 below reads harmonic 1 alone, and 2, 1 is empty.
    EXPECT_EQ(NoteDataHarmonicEnergy(body.get(), 1, 2, 0, 0, nullptr), amp(2, 2, 1))
        << "layer 2 should come only from the harmonic with three layers";
    EXPECT_EQ(NoteDataHarmonicEnergy(body.get(), 99, 0, 0, 0, nullptr), amp(0, 0, 3) + amp(1, 0, 3) + amp(2, 0, 3))
        << "a frame past the end should read the last frame";
    EXPECT_EQ(NoteDataHarmonicEnergy(body.get(), -5, kEveryLayer, 1, 2, nullptr), amp(1, 0, 0) + amp(1, 1, 0))
        << "a frame before the start should read the first frame, harmonics 1 to 1 only";
    EXPECT_EQ(NoteDataHarmonicEnergy(body.get(), 0, kEveryLayer, 2, 1, nullptr), 0.0f) << "an empty harmonic range";
    // Only sums[0] starts at 1, the rest at 0. A function that cleared the array first would lose
    // that 1.
    float sums[kMaxHarmonics] = {1.0f};
    NoteDataHarmonicEnergy(body.get(), 2, kEveryLayer, 0, 0, sums);
    EXPECT_EQ(sums[0], 1.0f + amp(0, 0, 2)) << "per-harmonic sums must accumulate, not be cleared";
    EXPECT_EQ(sums[2], amp(2, 0, 2) + amp(2, 1, 2) + amp(2, 2, 2));
    // With no frames there is no last frame to hold the position to, so the result has to be 0
    // without a read.
    BodyPtr empty = MakeBody(0, {1});
    EXPECT_EQ(NoteDataHarmonicEnergy(empty.get(), 0, kEveryLayer, 0, 0, nullptr), 0.0f) << "a body without frames";
}

TEST_F(NoteBodyMeasurement, MeanPanWeighsByAmplitudeAndRoundsAwayFromZero) {
    BodyPtr body = MakeBody(3, {1});
    int16_t* pan = body->harmonics[0]->pan;
    pan[0] = 100;
    pan[1] = 200;
    pan[2] = 400;
    // All amplitudes are still 0 here, so a purely weighted mean would divide by 0. The plain mean
    // is 700 / 3 = 233.3, rounded to 233.
    EXPECT_EQ(NoteDataMeanPan(body.get(), -1, -1), 233) << "silent samples should weigh alike (plain mean)";
    body->harmonics[0]->amplitude[2] = 1000;
    EXPECT_EQ(NoteDataMeanPan(body.get(), -1, -1), 400) << "the loud sample should dominate";
    // The end is exclusive: frames 0 and 1 are both silent and give (100 + 200) / 2 = 150,
    // untouched by the loud frame 2.
    EXPECT_EQ(NoteDataMeanPan(body.get(), 0, 2), 150) << "the range was not respected";
    pan[0] = -1;
    pan[1] = -2;
    // The mean of -1 and -2 is -1.5; truncation, or adding 0.5 and taking the floor, would give
    // -1.
    EXPECT_EQ(NoteDataMeanPan(body.get(), 0, 2), -2) << "-1.5 should round away from zero";
    EXPECT_EQ(NoteDataMeanPan(body.get(), 2, 2), 0) << "an empty range has a pan";
    EXPECT_EQ(NoteDataMeanPan(body.get(), -10, 50), NoteDataMeanPan(body.get(), -1, -1))
        << "a range beyond the body was not held inside it";
}

TEST_F(NoteBodyMeasurement, FrameTimeStepComesFromTheStepArrayTheBodyOrTheTrack) {
    BodyPtr body = MakeBody(4, {1}, false, 0.02f);
    EXPECT_EQ(NoteDataFrameTimeStep(body.get(), 1), 0.02f) << "a body without step array should give its step";
    ASSERT_EQ(NoteDataResetStepArray(body.get()), 1);
    // Makes the entry differ from the body's 0.02, so the result shows which of the two was read.
    body->stepArray[1] = 0.03f;
    EXPECT_EQ(NoteDataFrameTimeStep(body.get(), 1), 0.03f) << "the step array's entry was not used";
    EXPECT_EQ(NoteDataFrameTimeStep(body.get(), 9), 0.02f) << "a position past the array read outside it";
    EXPECT_EQ(NoteDataFrameTimeStep(nullptr, 0), 0.01f) << "no body should give the current track's step";
}

TEST_F(NoteBodyMeasurement, GroupPeakLevelOfTheBodyAloneOrOfNoGroup) {
    BodyPtr body = RampBody(30, 0.01f);
    // Takes the peak over all 30 frames, not over the onset window, which would give 20 for this
    // ramp.
    EXPECT_EQ(NoteGroupPeakLevel(body.get(), 0, -1), 30.0f) << "group 0 should give the body's peak";
    EXPECT_EQ(NoteGroupPeakLevel(body.get(), 12345, -1), 0.0f) << "an unknown group has a level";
    EXPECT_EQ(NoteGroupPeakLevel(body.get(), 0, 4), 0.0f) << "a missing track has a level";
}

TEST_F(NoteBodyMeasurement, LayerEnergySpanStopsBeforeItsBound) {
    BodyPtr body = MakeBody(6, {1, 2});
    FillTestSamples(body.get());
    const auto amp = [](uint32_t k, uint32_t l, int32_t t) { return static_cast<float>(TestAmplitude(k, l, t)); };
    // From frame 1 in strides of 2 below 4 gives frames 1 and 3. Harmonic 0 has no layer 1, so
    // only harmonic 1 adds to the sum.
    EXPECT_EQ(NoteDataLayerEnergySpan(body.get(), 1, 4, 2, 1), amp(1, 1, 1) + amp(1, 1, 3))
        << "frames 1 and 3 of layer 1 only";
    // The bound 99 is held to the last frame, 5, and is still exclusive, so frame 4 alone is
    // summed.
    EXPECT_EQ(NoteDataLayerEnergySpan(body.get(), 4, 99, 1, 0), amp(0, 0, 4) + amp(1, 0, 4))
        << "a bound past the end stops before the last frame";
    // A stride of 0 would never advance from the first frame, so it has to be caught before the
    // loop.
    EXPECT_EQ(NoteDataLayerEnergySpan(body.get(), 0, 6, 0, 0), 0.0f) << "a stride of 0 must give 0";
}

TEST_F(NoteBodyMeasurement, LoudnessWeightReadsTheTableOnceItIsBuilt) {
    BodyPtr body = MakeBody(2, {1});
    body->harmonics[0]->amplitude[0] = 32767;
    body->harmonics[0]->frequency[0] = 1000.4f;
    EXPECT_EQ(LoudnessWeight(32767.0, 1000.0f), 0.0) << "a weight without a table";
    // Rows are decibels below full scale and columns are whole hertz, stored row after row.
    std::vector<float> table(size_t{kLoudnessRows} * kLoudnessColumns, 0.0f);
    table[0 * kLoudnessColumns + 1000] = 0.5f;    // 0 dB, 1000 Hz
    table[5 * kLoudnessColumns + 20] = 0.25f;     // -6.02 dB + 0.5 truncates to row 5; held at 20 Hz
    table[90 * kLoudnessColumns + 14999] = 2.0f;  // -90 dB, held at 14999 Hz
    // The global only borrows the vector's memory, so it has to be set back to null before the
    // vector goes out of scope at the end of the test.
    DLLoudnessTable = table.data();
    EXPECT_DOUBLE_EQ(LoudnessWeight(32767.0, 1000.0f), 32767.0 * 0.5);
    EXPECT_DOUBLE_EQ(LoudnessWeight(16384.0, 3.0f), 16384.0 * 0.25) << "low frequencies should use column 20";
    // 0.5 is about -96 dB, beyond the last row used, so the row is held at 90 just as the column
    // is held at 14999.
    EXPECT_DOUBLE_EQ(LoudnessWeight(0.5, 20000.0f), 0.5 * 2.0) << "very quiet, very high: row 90, column 14999";
    // Frame 7 is held to frame 1, whose amplitude was never set; frame -3 below is held to frame
    // 0, the loud one.
    EXPECT_FLOAT_EQ(NoteDataLoudnessAt(body.get(), 7, kEveryLayer), 0.0f) << "the silent last frame is loud";
    EXPECT_FLOAT_EQ(NoteDataLoudnessAt(body.get(), -3, 0), 32767.0f * 0.5f) << "the first frame's weight";
    DLLoudnessTable = nullptr;
}
