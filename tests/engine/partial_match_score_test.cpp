// The match score of two measurements of a partial: the low and high frequency rules, a change against
// the direction scoring above 1, the exact split frequency and the low mode's own split and divisor.
#include <gtest/gtest.h>

#include "engine/analysis/block_state.h"
#include "engine/analysis/partial_match_score.h"

namespace {

class PartialMatchScore : public ::testing::Test {
protected:
    DLRunSettings run{};  // no mode flags
};

TEST_F(PartialMatchScore, CasesOfBothFrequencyRules) {
    struct Row { float a, b, fa, fb, score; const char* what; };
    const Row rows[] = {
        {2, 1, 100, 100, 1, "low rule takes the smaller of change and distance"},
        {1, 1, 1000, 1000, 1, "identical measurements fit"},
        {2, 1, 1000, 1310, 0, "high rule takes the larger of change and distance"},
        {1, 2, 100, 117, 0, "low rule: a change of two divisors caps at the distance"},
        {1.5f, 1, 147.19f, 155.69f, 2, "just below the split a change against the direction scores above 1"},
        {1.5f, 1, 147.1958f, 155.6958f, 0.5f, "at the split frequency the high rule applies"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_NEAR(DLPartialMatchScore(run, r.a, r.b, r.fa, r.fb), r.score, 1e-4f) << "match score";
    }
}

TEST_F(PartialMatchScore, LowModeMovesTheSplitAndTheDivisor) {
    EXPECT_NEAR(DLPartialMatchScore(run, 1.5f, 1, 160.0f, 170.0f), 0.5f, 1e-4f) << "160 Hz is above the usual split";
    run.modeLow = 1;
    EXPECT_NEAR(DLPartialMatchScore(run, 1.5f, 1, 160.0f, 170.0f), 2.0f, 1e-4f)
        << "in low mode 160 Hz is below the split, and 10 Hz is one divisor";
    EXPECT_NEAR(DLPartialMatchScore(run, 1.5f, 1, 173.17154f, 183.17154f), 0.5f, 1e-4f)
        << "in low mode the high rule starts at 173.17154 Hz";
}

}  // namespace
