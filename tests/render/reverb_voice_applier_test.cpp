// The shaping of Reverb echo voices on small render bodies of 40 frames at 220 Hz: a dry reverb places
// every voice with its alternating pan shift and jitters it, a wet one leaves its first half of voices
// untouched but placed and spreads, jitters and fades the rest, and a percussion body is never jittered.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "applier_fixture.h"
#include "render/effects/reverb_voice_applier.h"

namespace {

using ReverbVoice = ApplierFixture;

// Forty frames leave room for the 20-frame fade the wet rows expect, with as many frames before it
// that must stay at full level.
constexpr int32_t kFrames = 40;
constexpr float kPitch = 220.0f;

// Two harmonics of two and one layers, every amplitude 1000, pan 0, frequencies at their multiples.
BodyPtr VoiceBody(bool percussion = false) {
    BodyPtr body = MakeBody(kFrames, {2, 1}, percussion, 0.01f, kPitch);
    // The frequency arrays have their own frame count, which is also the stride between their
    // layers. Amplitudes and pans step by kFrames instead, so the two strides must not be
    // exchanged.
    const int32_t pitchFrames = NoteDataPitchFrameCount(body.get());
    for (uint32_t k = 0; k < 2; ++k) {
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
            for (int32_t t = 0; t < kFrames; ++t) {
                body->harmonics[k]->amplitude[l * kFrames + t] = 1000;
                body->harmonics[k]->pan[l * kFrames + t] = 0;
            }
            // Harmonic 0 gets 220 Hz and harmonic 1 gets 440 Hz in each layer. ShapeOf measures
            // moves against these same products, so a change here must be repeated there.
            for (int32_t t = 0; t < pitchFrames; ++t) body->harmonics[k]->frequency[l * pitchFrames + t] = kPitch * (k + 1);
        }
    }
    return body;
}

// What one voice came out as, gathered over every layer and frame.
struct VoiceShape {
    // The extremes start at the opposite ends of the range so that the first pan read replaces
    // both.
    int32_t lowestPan = 32767, highestPan = -32767;
    double largestFrequencyMove = 0.0, largestPitchMove = 0.0;
    int32_t movedFrequencies = 0;
    std::vector<uint16_t> amplitudes;  // harmonic 0, layer 1
};

// Collects the extremes over both harmonics and all their layers, so one stray frame in one layer
// is enough to fail a row. It only reads the body.
VoiceShape ShapeOf(const DLNoteData* body) {
    VoiceShape shape;
    const int32_t pitchFrames = NoteDataPitchFrameCount(body);
    for (uint32_t k = 0; k < 2; ++k) {
        for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
            for (int32_t t = 0; t < kFrames; ++t) {
                shape.lowestPan = std::min<int32_t>(shape.lowestPan, PanOf(body, k, l, t));
                shape.highestPan = std::max<int32_t>(shape.highestPan, PanOf(body, k, l, t));
            }
            for (int32_t t = 0; t < pitchFrames; ++t) {
                // 220 and 440 are exact in floating point, so an untouched frequency gives a move
                // of exactly 0. The count below and the checks for unjittered voices rely on that.
                const double move = std::fabs(FrequencyOf(body, k, l, t) - kPitch * (k + 1));
                shape.largestFrequencyMove = std::max(shape.largestFrequencyMove, move);
                if (move > 0.0) ++shape.movedFrequencies;
            }
        }
    }
    for (int32_t t = 0; t < pitchFrames; ++t) {
        // The pitch curve is measured apart from the harmonics' frequencies, against the kPitch
        // that was passed to MakeBody, because a voice must waver in both or in neither.
        shape.largestPitchMove = std::max(shape.largestPitchMove, std::fabs(static_cast<double>(body->pitch[t]) - kPitch));
    }
    for (int32_t t = 0; t < kFrames; ++t) shape.amplitudes.push_back(AmplitudeOf(body, 0, 1, t));
    return shape;
}

TEST(ReverbJitterTable, HoldsFixedNumbersSpreadEvenlyBelowOneBillion) {
    double sum = 0.0;
    uint32_t belowHalf = 0;
    for (uint32_t i = 0; i < kReverbJitterTableSize; ++i) {
        const uint32_t value = ReverbJitterAt(i);
        // An entry out of range ends the test at once, since the sum and the count below mean
        // nothing with it included.
        ASSERT_LT(value, 1000000000u) << "entry " << i << " lies outside the table's range";
        sum += value;
        if (value < 500000000u) ++belowHalf;
    }
    // The mean of an even spread below 1000000000 is 500000000, and the tolerance is 2 percent of
    // that. The count of entries in the lower half is checked as well because a lopsided table
    // could still have the right mean.
    EXPECT_NEAR(sum / kReverbJitterTableSize, 5e8, 1e7) << "the jitter leans to one side";
    EXPECT_NEAR(belowHalf, kReverbJitterTableSize / 2, 200u) << "the jitter is not spread evenly";
    EXPECT_EQ(ReverbJitterAt(kReverbJitterTableSize + 5), ReverbJitterAt(5)) << "the table is not read cyclically";
}

TEST_F(ReverbVoice, VoicesArePlacedSpreadJitteredAndFadedByTheirIndex) {
    struct Row {
        const char* name;
        float time;
        uint32_t voice;
        bool percussion;
        int32_t lowestPan, highestPan;  // exact when equal, else the bounds pans must lie within
        bool jittered;
        bool fades;
    };
    // 8 x 220 / 69.26862 is about 25.4 Hz, and half of it, about 12.7 Hz, is the furthest the
    // pitch may move to either side.
    const double swing = 8.0 * kPitch / 69.26862 / 2.0;  // the widest jitter, in Hz, of the fundamental
    // A time of 0.005 gives the dry rows and 0.1 the wet ones. With six voices the untouched first
    // half is voices 0 to 2, so voice 3 is the first to be spread and faded. Even voices shift
    // left and odd ones right, while voice 0 stays in the centre.
    const Row rows[] = {
        {"dry, voice 0: no shift", 0.005f, 0, false, 0, 0, true, false},
        {"dry, voice 2: shifted left", 0.005f, 2, false, -2048, -2048, true, false},
        {"dry, voice 3: shifted right", 0.005f, 3, false, 2048, 2048, true, false},
        {"wet, voice 0 of 6: placed, untouched", 0.1f, 0, false, 0, 0, false, false},
        {"wet, voice 2 of 6: placed, shifted, untouched", 0.1f, 2, false, -2048, -2048, false, false},
        {"wet, voice 3 of 6: spread by up to 16384", 0.1f, 3, false, -16384, 16383, true, true},
        {"wet, percussion voice 3: spread and faded only", 0.1f, 3, true, -16384, 16383, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The applier changes the body in place, so each row starts from a new one.
        BodyPtr body = VoiceBody(row.percussion);
        ReverbVoiceApply(body.get(), &Entry(8, {row.time, 6.0f}), 0, kFrames, row.voice, 1, 0.0f);
        const VoiceShape shape = ShapeOf(body.get());
        if (row.lowestPan == row.highestPan) {
            EXPECT_EQ(shape.lowestPan, row.lowestPan) << "the voice is not placed where it belongs";
            EXPECT_EQ(shape.highestPan, row.highestPan) << "the voice is not placed where it belongs";
        } else {
            EXPECT_GE(shape.lowestPan, row.lowestPan) << "a pan moved further than the spread";
            EXPECT_LE(shape.highestPan, row.highestPan) << "a pan moved further than the spread";
            // Staying within the bounds would also hold for pans that never moved, so the pans
            // must cover more than half of the 32767 wide range as well.
            EXPECT_GT(shape.highestPan - shape.lowestPan, 16384) << "the spread voice hardly moved in the field";
        }
        if (row.jittered) {
            // The count runs over three layers, two of harmonic 0 and one of harmonic 1, and asks
            // for many moved entries without demanding that each one moves, as a jitter may be
            // zero.
            EXPECT_GT(shape.movedFrequencies, kFrames) << "the voice's harmonics do not waver";
            EXPECT_GT(shape.largestPitchMove, 0.0) << "the voice's pitch does not waver";
            // The extra 1 percent leaves room for rounding in the float pitch curve.
            EXPECT_LE(shape.largestPitchMove, swing * 1.01) << "the pitch wavers too far";
        } else {
            EXPECT_EQ(shape.movedFrequencies, 0) << "a voice that keeps its pitch wavers";
            EXPECT_EQ(shape.largestPitchMove, 0.0) << "a voice that keeps its pitch wavers";
        }
        // A wet spread voice fades over its last trunc(2 x 0.1 / 0.01 + 0.5) = 20 frames.
        std::vector<uint16_t> expected(kFrames, 1000);
        if (row.fades) {
            // The fade starts at frame 21 because frame 20 would still get (40 - 20) / 20, the
            // full level. Frame 21 gets 19 / 20 of 1000, which is 950, and the last frame, 39,
            // gets 50.
            for (int32_t f = 21; f < kFrames; ++f) expected[f] = static_cast<uint16_t>(std::trunc(static_cast<double>(kFrames - f) / 20 * 1000));
        }
        EXPECT_EQ(shape.amplitudes, expected) << "the tail faded wrongly";
    }
}

// Voice 4 of 6 lies in the wet half that is spread and jittered, so any randomness that differs
// between calls would show. Two separate bodies are needed because a second pass over the same one
// would shape it twice, and the values are compared exactly.
TEST_F(ReverbVoice, EveryRunShapesAVoiceTheSame) {
    BodyPtr once = VoiceBody();
    BodyPtr again = VoiceBody();
    ReverbVoiceApply(once.get(), &Entry(8, {0.1f, 6.0f}), 0, kFrames, 4, 1, 0.0f);
    ReverbVoiceApply(again.get(), &Entry(8, {0.1f, 6.0f}), 0, kFrames, 4, 1, 0.0f);
    for (int32_t t = 0; t < kFrames; ++t) {
        EXPECT_EQ(PanOf(once.get(), 0, 0, t), PanOf(again.get(), 0, 0, t)) << "frame " << t << " moved differently";
        EXPECT_EQ(FrequencyOf(once.get(), 1, 0, t), FrequencyOf(again.get(), 1, 0, t))
            << "frame " << t << " wavered differently";
    }
}

}  // namespace
