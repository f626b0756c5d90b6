// The process-wide sine table: made once with entries at the middle of each step, reachable under
// both of its names, and released cleanly.
#include <gtest/gtest.h>

#include <cmath>

#include "document/harmonics/sine_table.h"

TEST(SineTable, HoldsMidStepSinesUnderBothNames) {
    ASSERT_EQ(SineTableInit(), 1);
    ASSERT_NE(SineTable, nullptr);
    EXPECT_EQ(DLSineTable, SineTable) << "the two names do not reach one table";
    const uint32_t kIndexes[] = {0, 1, 8191, 8192, 16384, 32767};
    for (uint32_t i : kIndexes) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(SineTable[i], std::sin(2.0 * M_PI * (i + 0.5) / 32768.0), 1e-7) << "wrong table entry";
    }
    for (uint32_t i = 0; i < kSineTableSize / 4; ++i) {
        ASSERT_EQ(SineTable[kSineTableSize + i], SineTable[i]) << "the repeated quarter turn differs at " << i;
    }
    float* first = SineTable;
    EXPECT_EQ(SineTableInit(), 1);
    EXPECT_EQ(SineTable, first) << "a second start-up made a second table";
    SineTableFree();
    EXPECT_EQ(SineTable, nullptr);
    EXPECT_EQ(DLSineTable, nullptr);
    SineTableFree();
}
