// ToleranceFloat: values within 0.0001 of one another compare equal, and the ordering comparisons need a
// difference of more than that; assignment keeps the epsilon.
// One table of value pairs drives every operator, against floats, doubles and other tolerant values.
#include "platform/tolerance_float.h"

#include <gtest/gtest.h>

namespace {

// One pair of values with the expected answer of each comparison. Operator != has no column
// because it is checked as the opposite of equal.
struct ComparisonRow {
    const char* name;
    float value;
    float other;
    bool equal;
    bool greater;
    bool less;
    bool greaterOrEqual;
    bool lessOrEqual;
};

// With an epsilon of 0.0001, 1.0 and 1.00005 differ by 0.00005: they are equal, both "or equal"
// forms hold and both strict forms fail. 1.0 and 1.0002 differ by 0.0002, so less-than holds. No
// row differs by exactly the epsilon, where float rounding would decide the answer.
const ComparisonRow kRows[] = {
    {"1.0 vs 1.00005 (within epsilon)", 1.0f, 1.00005f, true, false, false, true, true},
    {"1.0 vs 1.0002 (below by more)", 1.0f, 1.0002f, false, false, true, false, true},
    {"1.0002 vs 1.0 (above by more)", 1.0002f, 1.0f, false, true, false, true, false},
    {"1.00005 vs 1.0 (within epsilon)", 1.00005f, 1.0f, true, false, false, true, true},
    {"exactly equal", 2.5f, 2.5f, true, false, false, true, true},
    {"0 vs -0.00005", 0.0f, -0.00005f, true, false, false, true, true},
    {"0 vs 0.001", 0.0f, 0.001f, false, false, true, false, true},
};

TEST(ToleranceFloatComparison, AgainstAPlainFloat) {
    for (const ComparisonRow& row : kRows) {
        SCOPED_TRACE(row.name);
        // Const, so every comparison has to work on a value that it may not change.
        const ToleranceFloat value(row.value);
        EXPECT_EQ(value == row.other, row.equal) << "equality ignores the tolerance";
        EXPECT_EQ(value != row.other, !row.equal) << "inequality is not the opposite of equality";
        EXPECT_EQ(value > row.other, row.greater) << "greater-than ignores the tolerance";
        EXPECT_EQ(value < row.other, row.less) << "less-than ignores the tolerance";
        EXPECT_EQ(value >= row.other, row.greaterOrEqual) << "greater-or-equal ignores the tolerance";
        EXPECT_EQ(value <= row.other, row.lessOrEqual) << "less-or-equal ignores the tolerance";
    }
}

TEST(ToleranceFloatComparison, AgainstAnotherToleranceFloatAndADouble) {
    for (const ComparisonRow& row : kRows) {
        SCOPED_TRACE(row.name);
        const ToleranceFloat value(row.value);
        // Both sides now carry a tolerance, yet the expected answers are the same: the two
        // tolerances must not add up to a wider one.
        const ToleranceFloat other(row.other);
        EXPECT_EQ(value == other, row.equal) << "equality between two tolerant values differs from the float form";
        EXPECT_EQ(value != other, !row.equal) << "inequality between two tolerant values differs";
        EXPECT_EQ(value > other, row.greater) << "greater-than between two tolerant values differs";
        EXPECT_EQ(value < other, row.less) << "less-than between two tolerant values differs";
        EXPECT_EQ(value >= other, row.greaterOrEqual) << "greater-or-equal between two tolerant values differs";
        EXPECT_EQ(value <= other, row.lessOrEqual) << "less-or-equal between two tolerant values differs";
        // Widening a float to double is exact, so the difference stays the same and the row's
        // answers still apply.
        const double otherAsDouble = row.other;
        EXPECT_EQ(value == otherAsDouble, row.equal) << "comparing with a double differs from the float form";
        EXPECT_EQ(value < otherAsDouble, row.less) << "comparing with a double differs from the float form";
    }
}

TEST(ToleranceFloatValue, ConstructionAssignmentAndSubtraction) {
    const ToleranceFloat zero;
    EXPECT_EQ(zero.Value(), 0.0f) << "a default tolerant value is not 0";
    // Exact comparison works because the stored epsilon and the expected one are the same float
    // value.
    EXPECT_EQ(zero.Epsilon(), 0.0001f) << "a new tolerant value has the wrong epsilon";

    // Compiles only while the constructor from float allows implicit conversion, which callers
    // writing plain numbers rely on.
    ToleranceFloat time = 3.0f;
    time = ToleranceFloat(1.5f);
    EXPECT_EQ(static_cast<float>(time), 1.5f) << "assignment did not take the other value";
    EXPECT_EQ(time.Epsilon(), 0.0001f) << "assignment changed the epsilon";
    time = 2.0f;
    EXPECT_EQ(time.Value(), 2.0f) << "assignment from a float did not take the value";

    // The values in this test are sums of powers of two, so float arithmetic on them is exact and
    // EXPECT_EQ needs no tolerance: 2.0 - 0.5 = 1.5, then 1.5 - 0.25 = 1.25.
    time -= 0.5f;
    EXPECT_EQ(time.Value(), 1.5f) << "-= did not subtract";
    time -= ToleranceFloat(0.25f);
    EXPECT_EQ(time.Value(), 1.25f) << "-= of a tolerant value did not subtract";

    // Binary minus gives a new tolerant value: 1.25 - 0.25 = 1.0. The last check of the test
    // confirms that time itself still holds 1.25.
    const ToleranceFloat difference = time - 0.25f;
    EXPECT_EQ(difference.Value(), 1.0f) << "subtraction gave the wrong value";
    EXPECT_EQ(difference.Epsilon(), 0.0001f) << "a difference has the wrong epsilon";
    EXPECT_EQ((time - ToleranceFloat(1.0f)).Value(), 0.25f) << "subtraction of a tolerant value is wrong";
    EXPECT_EQ(time.Value(), 1.25f) << "subtraction changed its left operand";
}

}  // namespace
