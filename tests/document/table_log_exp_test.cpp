// The table-and-series log2 and 2^y: their error over the whole input range against the library's
// functions, the rejected inputs, and the float rounding that defers to the library when in doubt.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "document/notes/table_log_exp.h"

namespace {

float FloatOfBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

TEST(TableLogExp, Log2IsWithinItsBoundOverEveryFloatExponent) {
    for (float x : {1.0f, 2.0f, 0.5f, 3.0f, 1.00390625f, 1.99999988f, 32767.0f, 440.0f, 1.17549435e-38f,
                    3.40282347e38f}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(DLTableLog2(x), std::log2(static_cast<double>(x)), 2e-14);
    }
    // Every 97th float from the smallest normal one to the largest: all 256 steps in every exponent,
    // both ends of each step.
    double worst = 0.0;
    uint32_t checked = 0;
    for (uint32_t bits = 0x00800000u; bits < 0x7F800000u; bits += 97) {
        const float x = FloatOfBits(bits);
        const double error = std::fabs(DLTableLog2(x) - std::log2(static_cast<double>(x)));
        if (error > worst) worst = error;
        ++checked;
    }
    EXPECT_LT(worst, 2e-14);
    EXPECT_GT(checked, 20000000u);
}

TEST(TableLogExp, Log2RejectsWhatIsNotPositiveNormalAndFinite) {
    for (float x : {0.0f, -0.0f, -1.0f, 1e-40f, std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(std::isnan(DLTableLog2(x)));
    }
}

TEST(TableLogExp, Exp2IsWithinItsBoundOverItsRange) {
    for (double y : {0.0, 1.0, -1.0, 0.5, 10.0, -149.0, 127.99, 1.0 / 512.0, -1.0 / 512.0, 999.9, -999.9}) {
        SCOPED_TRACE(y);
        const double exact = std::exp2(y);
        EXPECT_LE(std::fabs(DLTableExp2(y) - exact), 5e-16 * exact);
    }
    EXPECT_EQ(DLTableExp2(0.0), 1.0);
    EXPECT_EQ(DLTableExp2(3.0), 8.0);
    EXPECT_EQ(DLTableExp2(-2.0), 0.25);
    double worst = 0.0;
    uint32_t checked = 0;
    for (double y = -999.0; y < 999.0; y += 0.000123) {
        const double exact = std::exp2(y);
        const double error = std::fabs(DLTableExp2(y) - exact) / exact;
        if (error > worst) worst = error;
        ++checked;
    }
    EXPECT_LT(worst, 5e-16);
    EXPECT_GT(checked, 16000000u);
    EXPECT_EQ(DLTableExp2(-1000.0), 0.0);
    EXPECT_EQ(DLTableExp2(-std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(DLTableExp2(1000.0), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(DLTableExp2(std::numeric_limits<double>::quiet_NaN())));
}

TEST(TableLogExp, FloatRoundingDefersOnlyWhenInDoubt) {
    EXPECT_EQ(DLFloatUnlessInDoubt(1.0), 1.0f);
    EXPECT_EQ(DLFloatUnlessInDoubt(-2.5), -2.5f);
    EXPECT_EQ(DLFloatUnlessInDoubt(0.0), 0.0f);
    // Halfway between 1 and the next float, and a hair either side of it.
    const double half = 1.0 + std::ldexp(1.0, -24);
    EXPECT_TRUE(std::isnan(DLFloatUnlessInDoubt(half)));
    EXPECT_TRUE(std::isnan(DLFloatUnlessInDoubt(half * (1.0 + 1e-13))));
    EXPECT_EQ(DLFloatUnlessInDoubt(half * (1.0 + 1e-11)), 1.00000012f);
    EXPECT_EQ(DLFloatUnlessInDoubt(half * (1.0 - 1e-11)), 1.0f);
    EXPECT_TRUE(std::isnan(DLFloatUnlessInDoubt(std::numeric_limits<double>::quiet_NaN())));
}
