// The cut-off frequencies of the Low Pass and High Pass effects over their value range.
#include <gtest/gtest.h>

#include <cmath>

#include "render/effects/dynamics_filter_appliers.h"

// Checks the cut-off against the curves written out: low pass falls as 10000 - 9980 * log10(1 + 9v
// / 100), high pass rises as 20 + 9980 * (10^(v / 100) - 1) / 9.
TEST(PassFilterCutoff, FollowsEachFilterAcrossItsRange) {
    struct Row { const char* name; uint32_t type; float value; double hertz; };
    const Row rows[] = {
        {"low pass off", 10, 0.0f, 0.0},
        {"low pass barely on", 10, 1.0f, 10000.0 - 9980.0 * std::log10(1.09)},
        {"low pass half", 10, 50.0f, 10000.0 - 9980.0 * std::log10(5.5)},
        {"low pass full", 10, 100.0f, 20.0},
        {"high pass off", 11, 0.0f, 0.0},
        {"high pass half", 11, 50.0f, 20.0 + 9980.0 * (std::sqrt(10.0) - 1.0) / 9.0},
        {"high pass full", 11, 100.0f, 10000.0},
        {"another type", 6, 50.0f, 0.0},
    };
    // At 50 these give about 2611 Hz and 2418 Hz; 0 Hz stands for no filter.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const double got = PassFilterCutoff(row.type, row.value);
        EXPECT_NEAR(got, row.hertz, 0.01) << "the cut-off is off by " << got - row.hertz << " Hz";
    }
}
