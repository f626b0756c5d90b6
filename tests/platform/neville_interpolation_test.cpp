// Neville interpolation: exact on cubics through the four points around x, fewer points at the ends of
// the table, an error estimate of the size of the real miss, and repeated abscissas.
// The fixture tabulates a cubic at unevenly spaced abscissas.
#include "platform/neville_interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

double Cubic(double x) { return 2.0 * x * x * x - 3.0 * x * x + 0.5 * x - 7.0; }

// Abscissas 0.5 i^2 for i = 0 .. 9: unevenly spaced.
class CubicTable : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 10; ++i) {
            xa_.push_back(0.5 * i * i);
            ya_.push_back(Cubic(xa_.back()));
        }
    }
    double Interpolate(double x, double* error) const {
        return NevilleInterpolate(xa_.data(), ya_.data(), static_cast<uint32_t>(xa_.size()), error, x);
    }

    std::vector<double> xa_;
    std::vector<double> ya_;
};

TEST_F(CubicTable, ReproducesTheCubicWhereFourPointsSurroundX) {
    // Each x has its nearest abscissa at index 2 .. 8, so two points before it and one after enter.
    const double kPoints[] = {1.3, 2.0, 5.0, 12.7, 20.0, 31.9};
    for (const double x : kPoints) {
        SCOPED_TRACE("x = " + std::to_string(x));
        double error = -1.0;
        const double y = Interpolate(x, &error);
        EXPECT_NEAR(y, Cubic(x), 1e-9 * (1.0 + std::fabs(Cubic(x)))) << "a cubic was not reproduced";
        EXPECT_TRUE(std::isfinite(error)) << "the error estimate is not a number";
    }
}

TEST_F(CubicTable, UsesFewerPointsAtTheEndsOfTheTable) {
    // Nearest to the first point: only it and the next one enter, so the result lies on their line.
    const double nearStart = 0.2;
    const double line = ya_[0] + (ya_[1] - ya_[0]) * (nearStart - xa_[0]) / (xa_[1] - xa_[0]);
    EXPECT_NEAR(Interpolate(nearStart, nullptr), line, 1e-9) << "near the start the two first points were not used";

    // Nearest to the last point: the last three enter, giving their parabola.
    const double nearEnd = 44.0;
    double parabola = 0.0;
    for (int i = 7; i < 10; ++i) {
        double term = ya_[i];
        for (int j = 7; j < 10; ++j) {
            if (j != i) {
                term *= (nearEnd - xa_[j]) / (xa_[i] - xa_[j]);
            }
        }
        parabola += term;
    }
    EXPECT_NEAR(Interpolate(nearEnd, nullptr), parabola, 1e-6) << "near the end the last three points were not used";
}

TEST(NevilleInterpolation, ErrorEstimateIsTheLastCorrection) {
    // A straight line is reproduced by the first correction; later corrections, and the estimate, are 0.
    const double xa[] = {0, 1, 2, 3, 4};
    const double ya[] = {1, 3, 5, 7, 9};
    double error = -1.0;
    EXPECT_NEAR(NevilleInterpolate(xa, ya, 5, &error, 2.25), 5.5, 1e-12) << "a line was not reproduced";
    EXPECT_NEAR(error, 0.0, 1e-12) << "a line left a non-zero error estimate";

    // A quartic is not exact with four points; the estimate is non-zero and of the size of the miss.
    const double qa[] = {0, 1, 2, 3, 4, 5};
    double qy[6];
    for (int i = 0; i < 6; ++i) {
        qy[i] = std::pow(qa[i], 4);
    }
    const double y = NevilleInterpolate(qa, qy, 6, &error, 2.5);
    const double miss = std::fabs(y - std::pow(2.5, 4));
    EXPECT_GT(miss, 0.0) << "a quartic should not be exact from four points";
    EXPECT_GT(std::fabs(error), 0.0) << "a quartic left no error estimate";
    EXPECT_LT(miss, 4.0 * std::fabs(error)) << "the error estimate is far smaller than the real miss";
}

TEST(NevilleInterpolation, SmallTablesAndRepeatedAbscissas) {
    const double one[] = {3.0};
    const double oneY[] = {42.0};
    double error = -1.0;
    EXPECT_EQ(NevilleInterpolate(one, oneY, 1, &error, 10.0), 42.0) << "one point does not give its value";
    EXPECT_EQ(error, 0.0) << "one point gave an error estimate";

    EXPECT_EQ(NevilleInterpolate(one, oneY, 0, &error, 1.0), 0.0) << "an empty table did not give 0";

    const double two[] = {0.0, 2.0};
    const double twoY[] = {1.0, 5.0};
    EXPECT_NEAR(NevilleInterpolate(two, twoY, 2, nullptr, 0.5), 2.0, 1e-12) << "two points do not give a line";

    // Equal abscissas end the computation with the estimate so far: here the nearest point's value.
    const double repeated[] = {1.0, 1.0, 1.0, 1.0};
    const double repeatedY[] = {4.0, 5.0, 6.0, 7.0};
    const double y = NevilleInterpolate(repeated, repeatedY, 4, &error, 1.0);
    EXPECT_EQ(y, 4.0) << "equal abscissas did not stop at the nearest point's value";
    EXPECT_TRUE(std::isfinite(error)) << "equal abscissas gave an error estimate that is not a number";
}

}  // namespace
