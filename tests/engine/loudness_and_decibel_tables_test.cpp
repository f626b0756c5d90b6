// The engine's start-up tables: decibels of 16-bit magnitudes, and loudness gains by level and
// frequency interpolated from the equal-loudness contour, read by the note-body loudness weights.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "document/harmonics/loudness_tables.h"
#include "document/notes/note_body_measurements.h"

namespace {

// Checks the tables that one DLBuildLoudnessTables call fills before the first test of the suite;
// the tests then only read them. Gain turns a row (decibels below full scale) and a column (whole
// hertz) into a flat index, and ExpectedGain recomputes the same gain from the contour records for
// comparison. The last test reaches the tables through LoudnessWeight instead.
class LoudnessTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(DLBuildLoudnessTables()) << "the loudness table could not be made"; }

    static float Gain(size_t row, size_t hz) { return DLLoudnessTable[row * kLoudnessColumns + hz]; }

    // The gain the contour gives at a frequency between two records, worked out in double precision.
    static double ExpectedGain(int levelDb, double hz) {
        // The bound keeps i at most kLoudnessContourRecords - 2, so record i + 1 exists; a
        // frequency equal to a record's opens the segment starting there, with t = 0.
        size_t i = 0;
        while (i + 1 < kLoudnessContourRecords - 1 && hz >= DLLoudnessContour[i + 1].hz) ++i;
        const DLLoudnessContourPoint& p = DLLoudnessContour[i];
        const DLLoudnessContourPoint& q = DLLoudnessContour[i + 1];
        const double t = (hz - p.hz) / (q.hz - p.hz);
        const double a = p.a + t * (q.a - p.a);
        const double b = p.b + t * (q.b - p.b);
        const double c = p.c + t * (q.c - p.c);
        // Level 0 gives lv = 90 and level -90 gives lv = 0, where only the a term is left and the
        // gain is 10^(a / 20).
        const double lv = levelDb + 90.0;
        return std::pow(10.0, (a + b * lv + c * lv * lv - lv) / 20.0);
    }
};

TEST_F(LoudnessTables, DecibelsOfMagnitudes) {
    struct Row { size_t index; float decibels; float tolerance; };
    // Half of 32768 gives 20 log10(0.5) = -6.0206. Magnitude 0 has no logarithm and must hold
    // exactly -90, slightly above the entry for 1.
    const Row rows[] = {{16384, -6.0206f, 1e-4f}, {32767, -0.000265f, 1e-6f}, {1, -90.309f, 1e-3f}, {0, -90.0f, 0.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "magnitude " << row.index);
        EXPECT_NEAR(DLAmplitudeDbTable[row.index], row.decibels, row.tolerance) << "wrong decibels for the magnitude";
    }
}

TEST_F(LoudnessTables, GainsFollowTheContour) {
    EXPECT_FLOAT_EQ(Gain(0, 1000), 1.0f) << "0 dB at 1000 Hz is the reference and should keep its level";
    EXPECT_NEAR(Gain(0, 20), 0.00249f, 0.00001f) << "0 dB at 20 Hz should be about -52 dB";
    EXPECT_FLOAT_EQ(Gain(90, 1000), 1.0f) << "-90 dB at 1000 Hz is still the reference";
    EXPECT_EQ(Gain(0, 19), 0.0f) << "columns below 20 Hz are never filled";

    struct Row { int levelDb; size_t hz; };
    // Levels must be zero or negative, because the row index is the negated level cast to size_t.
    const Row rows[] = {{0, 22}, {-40, 20}, {-40, 437}, {-40, 1250}, {-20, 6543}, {-90, 14000}, {0, 14999}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.levelDb << " dB at " << row.hz << " Hz");
        const double expected = ExpectedGain(row.levelDb, static_cast<double>(row.hz));
        EXPECT_NEAR(Gain(static_cast<size_t>(-row.levelDb), row.hz), expected, expected * 1e-4)
            << "gain not interpolated between the contour's neighbouring records";
    }
}

TEST_F(LoudnessTables, NoteWeightsReadTheBuiltTable) {
    EXPECT_DOUBLE_EQ(LoudnessWeight(32767.0, 1000.0f), 32767.0) << "a full-scale 1000 Hz partial keeps its weight";
    EXPECT_LT(LoudnessWeight(32767.0, 20.0f), 32767.0 * 0.01) << "a 20 Hz partial should weigh far less";
}

}  // namespace
