// The noise gate, the Low and High Pass filters, Filter Background, Limit Foreground and Filter Notes on
// small render bodies whose frames are written out literally: what a closed gate silences, its fade-in
// from the onset and its fade-out over the release, which harmonics each cut-off keeps, the background
// fade and its isolated frames, the foreground cap, and the quiet-note threshold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "applier_fixture.h"
#include "render/effects/dynamics_filter_appliers.h"

namespace {

using DynamicsApplier = ApplierFixture;

// A render body of one harmonic and one layer whose frame f holds amplitudes[f]; 5 ms frames so that the
// 35 ms gate attack is exactly 7 frames.
BodyPtr RenderBodyOf(const std::vector<uint16_t>& amplitudes, float step = 0.005f) {
    BodyPtr body = MakeBody(static_cast<int32_t>(amplitudes.size()), {1}, false, step, 220.0f);
    body->flags |= kNoteDataRefreshRender;
    for (size_t t = 0; t < amplitudes.size(); ++t) body->harmonics[0]->amplitude[t] = amplitudes[t];
    return body;
}

std::vector<uint16_t> Amplitudes(const DLNoteData* body, uint32_t k = 0, uint32_t l = 0) {
    std::vector<uint16_t> out;
    for (int32_t t = 0; t < NoteDataFrameCount(body); ++t) out.push_back(AmplitudeOf(body, k, l, t));
    return out;
}

// The dB value below full scale whose threshold is the given amplitude.
float DecibelsBelowFullScale(double amplitude) { return static_cast<float>(-20.0 * std::log10(amplitude / 32767.0)); }

TEST(DecibelsToAmplitude, IsFullScaleAtZeroAndSilentAtTheFloor) {
    struct Row {
        const char* name;
        float decibels;
        double amplitude;
    };
    const Row rows[] = {
        {"0 dB is full scale", 0.0f, 32767.0},
        {"-20 dB is a tenth", -20.0f, 3276.7},
        {"-60 dB is a thousandth", -60.0f, 32.767},
        {"just above the floor still sounds", -192.0f, 32767.0 * std::pow(10.0, -192.0 / 20.0)},
        {"the floor is silence", -193.0f, 0.0},
        {"below the floor is silence", -300.0f, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(DecibelsToAmplitude(row.decibels), row.amplitude, row.amplitude * 1e-5)
            << "the level converts to the wrong amplitude";
    }
}

TEST_F(DynamicsApplier, AGateAboveEveryFrameSilencesTheNoteAndLeavesOtherBodiesAlone) {
    for (bool render : {true, false}) {
        SCOPED_TRACE(render ? "render body" : "note's own body");
        BodyPtr body = RenderBodyOf(std::vector<uint16_t>(20, 3000));
        if (!render) body->flags &= static_cast<int16_t>(~kNoteDataRefreshRender);
        GateApply(body.get(), &Entry(27, {20.0f, 0.1f}), 0.0f);  // threshold 3276.7
        const std::vector<uint16_t> expected(20, render ? 0 : 3000);
        EXPECT_EQ(Amplitudes(body.get()), expected) << "the gate acted wrongly on a note below its threshold";
    }
}

TEST_F(DynamicsApplier, AGateFadesInOverItsAttackAndOutOverItsRelease) {
    // Quiet lead-in (5 frames), loud body (20 frames), then just under the 950 threshold (15 frames).
    std::vector<uint16_t> levels(5, 10);
    levels.resize(25, 1000);
    levels.resize(40, 900);
    BodyPtr body = RenderBodyOf(levels);
    GateApply(body.get(), &Entry(27, {DecibelsBelowFullScale(950.0), 0.05f}), 0.0f);  // release 10 frames
    std::vector<uint16_t> expected;
    for (int32_t f = 0; f < 5; ++f) expected.push_back(0);                         // closed
    for (int32_t f = 5; f < 12; ++f) expected.push_back(static_cast<uint16_t>(125 * (f - 4)));  // attack
    for (int32_t f = 12; f < 25; ++f) expected.push_back(1000);                     // open
    expected.push_back(900);  // the first release step lies above the level itself
    for (int32_t f = 26; f < 35; ++f) {
        expected.push_back(static_cast<uint16_t>(std::trunc(1000.0 * (1.0 - (f - 24) / 11.0) + 0.5)));
    }
    for (int32_t f = 35; f < 40; ++f) expected.push_back(0);  // closed again after the release
    EXPECT_EQ(Amplitudes(body.get()), expected) << "the gate's fades or its closing are wrong";
}

TEST_F(DynamicsApplier, CompressionDividesTheExcessOverItsThresholdByTheRatio) {
    // Threshold 1000 (its knee 3 dB under, 707.9); the sums step up, fall between knee and threshold,
    // drop under the knee and rise again.
    const std::vector<uint16_t> before = {500, 2000, 4000, 900, 600, 4000};
    struct Row {
        const char* name;
        float ratio;
        std::vector<uint16_t> after;
    };
    const Row rows[] = {
        {"limiting at the maximum caps every sum", 20.0f, {500, 1000, 1000, 900, 600, 1000}},
        // Ratio 2: 12.04 dB over the threshold becomes 6.02 dB, 4000 becomes 2000; 2000 becomes 1414.
        {"ratio 2 halves the excess in dB", 1.0f, {500, 1414, 2000, 900, 600, 2000}},
        {"a ratio value of 1.2 rounds to ratio 2", 1.2f, {500, 1414, 2000, 900, 600, 2000}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = RenderBodyOf(before);
        CompressionApply(body.get(), &Entry(28, {DecibelsBelowFullScale(1000.0), row.ratio}), 0.0f);
        EXPECT_EQ(Amplitudes(body.get()), row.after) << "the compressed levels are wrong";
    }
}

TEST_F(DynamicsApplier, CompressionScalesEveryLayerOfALoudFrameAlike) {
    BodyPtr body = MakeBody(2, {2, 1});
    body->flags |= kNoteDataRefreshRender;
    for (int32_t t = 0; t < 2; ++t) {
        body->harmonics[0]->amplitude[t] = 2000;      // layer 0
        body->harmonics[0]->amplitude[2 + t] = 1000;  // layer 1
        body->harmonics[1]->amplitude[t] = 1000;
    }
    CompressionApply(body.get(), &Entry(28, {DecibelsBelowFullScale(1000.0), 20.0f}), 0.0f);
    EXPECT_EQ(Amplitudes(body.get(), 0, 0), std::vector<uint16_t>(2, 500)) << "the loudest layer";
    EXPECT_EQ(Amplitudes(body.get(), 0, 1), std::vector<uint16_t>(2, 250)) << "the second layer";
    EXPECT_EQ(Amplitudes(body.get(), 1, 0), std::vector<uint16_t>(2, 250)) << "the second harmonic";
}

TEST_F(DynamicsApplier, PassFiltersKeepTheHarmonicsOnTheirSideOfTheCutoff) {
    const float frequencies[] = {20.0f, 500.0f, 2000.0f, 9000.0f};
    struct Row {
        const char* name;
        uint32_t type;
        float value;
        bool kept[4];
    };
    const Row rows[] = {
        {"Low Pass 100 keeps only 20 Hz", 10, 100.0f, {true, false, false, false}},
        {"Low Pass 50 (2611 Hz)", 10, 50.0f, {true, true, true, false}},
        {"Low Pass 1 (9627 Hz)", 10, 1.0f, {true, true, true, true}},
        {"High Pass 1 (46 Hz)", 11, 1.0f, {false, true, true, true}},
        {"High Pass 50 (2418 Hz)", 11, 50.0f, {false, false, false, true}},
        {"High Pass 100 (10000 Hz)", 11, 100.0f, {false, false, false, false}},
    };
    for (bool percussion : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (percussion ? ", percussion" : ", pitched"));
            BodyPtr body = MakeBody(6, {1, 1, 1, 1}, percussion);
            const int32_t pitchFrames = NoteDataPitchFrameCount(body.get());
            for (uint32_t k = 0; k < 4; ++k) {
                for (int32_t t = 0; t < 6; ++t) body->harmonics[k]->amplitude[t] = 1000;
                for (int32_t t = 0; t < pitchFrames; ++t) body->harmonics[k]->frequency[t] = frequencies[k];
            }
            PassFilterApply(body.get(), &Entry(row.type, {row.value}), 0, 6, 1, 0.0f);
            for (uint32_t k = 0; k < 4; ++k) {
                EXPECT_EQ(Amplitudes(body.get(), k), std::vector<uint16_t>(6, row.kept[k] ? 1000 : 0))
                    << "the harmonic at " << frequencies[k] << " Hz is on the wrong side of the cut-off";
            }
        }
    }
}

TEST_F(DynamicsApplier, ALowPassFollowsAHarmonicGlidingAcrossItsCutoff) {
    BodyPtr body = MakeBody(6, {1});
    const float glide[] = {1000.0f, 2000.0f, 2600.0f, 2700.0f, 4000.0f, 2000.0f};
    for (int32_t t = 0; t < 6; ++t) {
        body->harmonics[0]->amplitude[t] = 1000;
        body->harmonics[0]->frequency[t] = glide[t];
    }
    PassFilterApply(body.get(), &Entry(10, {50.0f}), 0, 6, 1, 0.0f);  // 2611 Hz
    EXPECT_EQ(Amplitudes(body.get()), (std::vector<uint16_t>{1000, 1000, 1000, 0, 0, 1000}))
        << "frames above the cut-off were kept or frames below it were cut";
}

TEST_F(DynamicsApplier, FilterBackgroundFadesQuietHarmonicsAndDropsIsolatedFrames) {
    // Value 40: the level is 40 dB below full scale (327.67), half of it 163.8.
    BodyPtr body = RenderBodyOf({0, 100, 200, 300, 400, 0, 250, 0, 5000, 5000});
    BackgroundForegroundApply(body.get(), &Entry(48, {40.0f}), 1, 0.0f);
    EXPECT_EQ(Amplitudes(body.get()), (std::vector<uint16_t>{0, 0, 44, 249, 400, 0, 0, 0, 5000, 5000}))
        << "the background fade or the removal of isolated frames is wrong";
}

TEST_F(DynamicsApplier, LimitForegroundCapsEachHarmonicsSum) {
    struct Row {
        const char* name;
        float value;
        bool enveloped;  // a zero envelope keeps an entry at the neutral value active
        uint16_t loud[2];
    };
    const Row rows[] = {
        {"value 0 caps at -30 dB (1036)", 0.0f, true, {691, 345}},
        {"value 10 caps at -40 dB (327.7)", 10.0f, false, {218, 109}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Harmonic 0 has two layers summing to 3000; harmonic 1 sums to 300, under both caps.
        BodyPtr body = MakeBody(3, {2, 1});
        body->flags |= kNoteDataRefreshRender;
        for (int32_t t = 0; t < 3; ++t) {
            body->harmonics[0]->amplitude[t] = 2000;
            body->harmonics[0]->amplitude[3 + t] = 1000;
            body->harmonics[1]->amplitude[t] = 300;
        }
        EffectEntry& entry = Entry(49, {row.value});
        if (row.enveloped) SetEnvelope(entry, 0, {{0.0f, 0.0f}, {1.0f, 0.0f}});
        BackgroundForegroundApply(body.get(), &entry, 1, 0.0f);
        EXPECT_EQ(Amplitudes(body.get(), 0, 0), std::vector<uint16_t>(3, row.loud[0])) << "the loud layer";
        EXPECT_EQ(Amplitudes(body.get(), 0, 1), std::vector<uint16_t>(3, row.loud[1])) << "the quiet layer";
        EXPECT_EQ(Amplitudes(body.get(), 1, 0), std::vector<uint16_t>(3, 300)) << "a harmonic under the cap moved";
    }
}

TEST_F(DynamicsApplier, FilterNotesSilencesOnlyNotesBelowItsThreshold) {
    // Value 50: the threshold is 1 dB below full scale, 29203.9.
    struct Row {
        const char* name;
        uint16_t level;
        bool render;
        uint16_t after;
    };
    const Row rows[] = {
        {"above the threshold", 29204, true, 29204},
        {"below the threshold", 29203, true, 0},
        {"below, but not a render body", 29203, false, 29203},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr body = RenderBodyOf(std::vector<uint16_t>(8, row.level));
        if (!row.render) body->flags &= static_cast<int16_t>(~kNoteDataRefreshRender);
        FilterNotesApply(body.get(), &Entry(16, {50.0f}), 1, 0.0f);
        EXPECT_EQ(Amplitudes(body.get()), std::vector<uint16_t>(8, row.after)) << "Filter Notes acted wrongly";
    }
}

}  // namespace
