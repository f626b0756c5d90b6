// Hann windows: the values at known points, symmetry, the float form, and the short lengths 0 and 1.
// Sentinel values around each window catch writes past its ends.
// Pure functions: no fixture, no shared state.
#include "platform/numeric_arrays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Buffers belong to the tests: MakeHannWindow and MakeHannWindowF fill as many points as the
// length asks for, and the tests read the buffer back. Apart from the double buffer in the
// symmetry test, the buffers are larger than the length passed. The spare elements hold -7, which
// no Hann window contains because its values lie between 0 and 1, so a changed spare element means
// a stray write.
constexpr double kUnwritten = -7.0;

TEST(HannWindow, FivePointsRiseToOneInTheMiddle) {
    // Point i of n is 0.5 - 0.5 * cos(2 * pi * i / (n - 1)). For n = 5, point 1 is 0.5 - 0.5 *
    // cos(pi / 2) = 0.5 and point 2 is 0.5 + 0.5 = 1.
    const double expected[] = {0.0, 0.5, 1.0, 0.5, 0.0};
    std::vector<double> window(7, kUnwritten);
    // Starting at element 1 leaves a sentinel on both sides, so point i is read back at i + 1.
    MakeHannWindow(window.data() + 1, 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        EXPECT_NEAR(window[i + 1], expected[i], 1e-12) << "the window has the wrong value";
    }
    EXPECT_EQ(window[0], kUnwritten) << "the window wrote before its start";
    EXPECT_EQ(window[6], kUnwritten) << "the window wrote past its end";
}

TEST(HannWindow, IsSymmetricAndFloatMatchesDouble) {
    const uint32_t kLengths[] = {2, 3, 4, 64, 1023, 2048};
    for (const uint32_t n : kLengths) {
        SCOPED_TRACE("length " + std::to_string(n));
        std::vector<double> window(n);
        std::vector<float> windowF(n + 1, -7.0f);
        MakeHannWindow(window.data(), n);
        MakeHannWindowF(windowF.data(), n);
        EXPECT_NEAR(window[0], 0.0, 1e-15) << "the window does not start at 0";
        EXPECT_NEAR(window[n - 1], 0.0, 1e-12) << "the window does not end at 0";
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_NEAR(window[i], window[n - 1 - i], 1e-12) << "the window is not symmetric at " << i;
            // Exact equality demands the double result rounded once to float; a window computed in
            // float arithmetic could differ in the last bit.
            EXPECT_EQ(windowF[i], static_cast<float>(window[i])) << "the float window differs at " << i;
        }
        EXPECT_EQ(windowF[n], -7.0f) << "the float window wrote past its end";
    }
}

TEST(HannWindow, ShortLengths) {
    double window[2] = {kUnwritten, kUnwritten};
    MakeHannWindow(window, 0);
    EXPECT_EQ(window[0], kUnwritten) << "a window of length 0 wrote a point";

    MakeHannWindow(window, 1);
    // Length 1 is a case of its own, since the usual formula would divide by n - 1 = 0.
    EXPECT_EQ(window[0], 1.0) << "a window of one point is not the single point 1";
    EXPECT_EQ(window[1], kUnwritten) << "a window of one point wrote two points";

    float windowF[2] = {-7.0f, -7.0f};
    MakeHannWindowF(windowF, 0);
    EXPECT_EQ(windowF[0], -7.0f) << "a float window of length 0 wrote a point";
    MakeHannWindowF(windowF, 1);
    EXPECT_EQ(windowF[0], 1.0f) << "a float window of one point is not the single point 1";
    EXPECT_EQ(windowF[1], -7.0f) << "a float window of one point wrote two points";
}

}  // namespace
