// The numeric operations the note code shares: wrapping phases into [0, 2 pi), packing two phases
// into 16 bits each, and the model frequency of a partial by its kind.
#include <gtest/gtest.h>

#include <cmath>

#include "document/notes/note_record.h"

// WrapPhase must return the same angle moved by whole turns, from any number of turns on either
// side: -3 turns - 1.0 comes back as 2 pi - 1.0. The upper end belongs to the range, since exactly
// 2 pi stays 2 pi and does not become 0.
TEST(PhaseWrapping, BringsAnglesIntoOneTurn) {
    struct Row { const char* name; double angle; double expected; };
    const Row kRows[] = {
        {"inside", 1.0, 1.0},
        {"one turn and a bit", kTwoPi + 0.5, 0.5},
        {"many turns", 10 * kTwoPi + 0.25, 0.25},
        {"just below 0", -0.5, kTwoPi - 0.5},
        {"many turns below", -3 * kTwoPi - 1.0, kTwoPi - 1.0},
        {"exactly 2 pi stays", kTwoPi, kTwoPi},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(WrapPhase(row.angle), row.expected, 1e-9) << "wrong wrapped angle";
    }
}

TEST(PhasePacking, TwoPhasesFitSixteenBitsEachAndRoundTrip) {
    struct Row { const char* name; double a; double b; };
    // The packing wraps its input itself: 7.0 is stored as about 0.7168 and -1.0 as about 5.2832.
    const Row kRows[] = {{"0 and nearly 2 pi", 0.0, kTwoPi - 0.00001}, {"unwrapped", 7.0, -1.0}, {"mid", 3.14159, 1.0}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        uint32_t packed = 0;
        DLPackPhasePair(&packed, row.a, row.b);
        // A packed step is 1/10000 radian, so a full turn is 62831.85 steps, at most 62832 when
        // rounded up, which fits below 65536.
        EXPECT_LE(packed & 0xFFFFu, 62832u) << "the left phase overflows its 16 bits";
        EXPECT_LE(packed >> 16, 62832u) << "the right phase overflows its 16 bits";
        // -1.0 lies outside the wrapped range, so an output left unwritten fails the comparison.
        double a = -1.0;
        double b = -1.0;
        DLUnpackPhasePair(packed, &a, &b);
        EXPECT_NEAR(a, WrapPhase(row.a), 1e-4) << "the left phase did not survive packing";
        EXPECT_NEAR(b, WrapPhase(row.b), 1e-4) << "the right phase did not survive packing";
    }
    uint32_t packed = 0;
    DLPackPhasePair(&packed, 1.0, 2.0);
    EXPECT_EQ(packed, 10000u | (20000u << 16)) << "left belongs in the low half, right in the high half";
}

TEST(PartialFrequency, ByKind) {
    EXPECT_FLOAT_EQ(DLHarmonicFrequency(1, 3.0f, 0.0f, 100.0f), 300.0f);
    EXPECT_FLOAT_EQ(DLHarmonicFrequency(1, 3.0f, -0.5f, 100.0f), 300.0f) << "a negative B must count as harmonic";
    // The factor 1.008 equals 1 + 0.001 * (3 * 3 - 1), so B raises the third partial from 300 to
    // 302.4.
    EXPECT_FLOAT_EQ(DLHarmonicFrequency(1, 3.0f, 0.001f, 100.0f), 300.0f * 1.008f);
    EXPECT_FLOAT_EQ(DLHarmonicFrequency(192, 3.0f, 0.001f, 100.0f), 100.0f) << "unpitched kinds give f0";
    EXPECT_EQ(DLHarmonicFrequency(2, 3.0f, 0.001f, 100.0f), 0.0f) << "other kinds give 0";
}
