// The weighted straight-line fit of beat times: exact points give their line back, a zero weight
// leaves its point out, weights pull the line towards the heavier points, and points that all share
// one x (or carry no weight) have no line: false with a zero slope and intercept.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/harmonics/weighted_line_fit.h"

namespace {

struct FitRow {
    const char* name;
    std::vector<float> x;
    std::vector<float> y;
    std::vector<float> w;
    bool fits;
    float slope;
    float intercept;
};

TEST(WeightedLineFit, FitsTheWeightedLineOrReportsThatThereIsNone) {
    const FitRow rows[] = {
        {"exact line", {0, 1, 2, 3}, {1, 3, 5, 7}, {1, 1, 1, 1}, true, 2.0f, 1.0f},
        {"outlier of weight 0", {0, 1, 2, 3}, {1, 3, 50, 7}, {1, 1, 0, 1}, true, 2.0f, 1.0f},
        {"two points, the heavier counted thrice", {0, 1, 1}, {0, 1, 1}, {1, 3, 0}, true, 1.0f, 0.0f},
        {"weights pull towards the heavy point", {0, 1, 2}, {0, 0, 3}, {1, 1, 2}, true, 18.0f / 11.0f, -6.0f / 11.0f},
        {"all x equal", {2, 2, 2}, {1, 5, 9}, {1, 1, 1}, false, 0.0f, 0.0f},
        {"no weight at all", {0, 1, 2}, {1, 2, 3}, {0, 0, 0}, false, 0.0f, 0.0f},
        {"no points", {}, {}, {}, false, 0.0f, 0.0f},
    };
    for (const FitRow& row : rows) {
        SCOPED_TRACE(row.name);
        float slope = -99.0f;
        float intercept = -99.0f;
        const bool fits = DLWeightedLineFit(row.x.data(), row.y.data(), row.w.data(),
                                            static_cast<uint32_t>(row.x.size()), &slope, &intercept);
        EXPECT_EQ(fits, row.fits) << "the fit answered wrongly whether a line exists";
        EXPECT_NEAR(slope, row.slope, 1e-5f) << "slope off by " << slope - row.slope;
        EXPECT_NEAR(intercept, row.intercept, 1e-5f) << "intercept off by " << intercept - row.intercept;
    }
}

}  // namespace
