// Complex arrays and the small routines over them: allocation, magnitudes, phases, square roots and
// scaling by real factors.
// Sentinel values after each output catch writes past n.
#include "platform/numeric_arrays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Checks the array routines on small inputs whose results are easy to work out by hand. Complex
// arrays hold real and imaginary parts in turn, so n values take 2 * n elements, while magnitudes
// and factors take one element per value. Arrays from the New functions go back through FreeArray,
// whatever their element type.
TEST(ComplexArrays, ZeroedArrayHoldsTwoZerosPerValue) {
    double* array = NewComplexArrayZeroed(3);
    ASSERT_NE(array, nullptr) << "no array was made";
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(array[i], 0.0) << "part " << i << " of a zeroed complex array is not 0";
    }
    FreeArray(array);
    FreeArray(nullptr);  // must be ignored

    // Every kind of array is released by the one function.
    double* doubles = NewDoubleArray(4);
    float* floats = NewFloatArray(4);
    double* complex = NewComplexArray(4);
    // Each write goes to the last element, so a memory checker can catch an allocation that is too
    // short.
    doubles[3] = 1.0;
    floats[3] = 1.0f;
    // Four complex values take eight doubles, so the last index is 7.
    complex[7] = 1.0;
    FreeArray(doubles);
    FreeArray(floats);
    FreeArray(complex);
}

TEST(ComplexArrays, MagnitudesPhasesAndRoots) {
    EXPECT_DOUBLE_EQ(ComplexMagnitude(3.0, 4.0), 5.0) << "magnitude of 3 + 4i is not 5";
    // The real part comes first, the reverse of the argument order of std::atan2.
    EXPECT_DOUBLE_EQ(PhaseAngle(0.0, 1.0), std::numbers::pi / 2) << "phase of i is not pi / 2";
    EXPECT_DOUBLE_EQ(PhaseAngle(-1.0, 0.0), std::numbers::pi) << "phase of -1 is not pi";
    EXPECT_DOUBLE_EQ(PhaseAngle(1.0, -1.0), -std::numbers::pi / 4) << "phase of 1 - i is not -pi / 4";

    const float complex[] = {3.0f, 4.0f, -5.0f, 12.0f, 0.0f, 0.0f};
    // The sentinel is -1 because no magnitude can be negative.
    float magnitudes[4] = {0, 0, 0, -1.0f};
    // The count is in complex values: 3 here means six floats read and three written.
    ComplexMagnitudesF(magnitudes, complex, 3);
    EXPECT_FLOAT_EQ(magnitudes[0], 5.0f) << "magnitude of 3 + 4i is wrong";
    EXPECT_FLOAT_EQ(magnitudes[1], 13.0f) << "magnitude of -5 + 12i is wrong";
    EXPECT_FLOAT_EQ(magnitudes[2], 0.0f) << "magnitude of 0 is wrong";
    EXPECT_EQ(magnitudes[3], -1.0f) << "magnitudes written past n";

    EXPECT_FLOAT_EQ(SquareRootF(2.25f), 1.5f) << "square root of 2.25 is wrong";
    float values[] = {4.0f, 9.0f, 0.0f};
    // Output and input are the same array, so each element must be read before it is overwritten.
    SqrtArrayF(values, values, 3);
    EXPECT_FLOAT_EQ(values[0], 2.0f) << "square root in place is wrong";
    EXPECT_FLOAT_EQ(values[1], 3.0f) << "square root in place is wrong";
    EXPECT_FLOAT_EQ(values[2], 0.0f) << "square root of 0 is wrong";
}

// Each real factor applies to both parts of one value: 1 - 2i times 2 gives 2 - 4i, and 3 + 4i
// times -0.5 gives -1.5 - 2i.
TEST(ComplexArrays, ScalingMultipliesBothParts) {
    const double in[] = {1.0, -2.0, 3.0, 4.0};
    const double factors[] = {2.0, -0.5};
    double out[5] = {0, 0, 0, 0, 99.0};
    ComplexScale(out, in, factors, 2);
    const double expected[] = {2.0, -4.0, -1.5, -2.0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(out[i], expected[i]) << "scaled part " << i << " is wrong";
    }
    EXPECT_EQ(out[4], 99.0) << "scaling wrote past n values";

    const float inF[] = {1.0f, -2.0f, 3.0f, 4.0f};
    const float factorsF[] = {2.0f, -0.5f};
    float outF[4];
    ComplexScaleF(outF, inF, factorsF, 2);
    for (int i = 0; i < 4; ++i) {
        // The expected values are exact in float, so the cast loses nothing.
        EXPECT_FLOAT_EQ(outF[i], static_cast<float>(expected[i])) << "float scaled part " << i << " is wrong";
    }
}

}  // namespace
