// Flat runs in a harmonic level series are damped: from a start harmonic k (3 .. n - 7), a run of
// levels close to level k (step 1, or step 2 from an even k) longer than 5 harmonics is capped by
// level k x 0.55 per harmonic; series shorter than 10 are left alone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/analysis/harmonic_run_damping.h"

namespace {

TEST(FlatHarmonicRunDamping, CapsRunsByAFallingEnvelope) {
    // level k x 0.55^m for the position m steps after k.
    const auto capped = [](float start, int harmonics) {
        return start * static_cast<float>(std::pow(0.55, harmonics));
    };
    struct Row {
        const char* name;
        std::vector<float> levels;
        std::vector<float> expected;
    };
    const Row rows[] = {
        {"nine values are left alone",
         {3000, 2500, 2000, 1000, 1000, 1000, 1000, 1000, 1000},
         {3000, 2500, 2000, 1000, 1000, 1000, 1000, 1000, 1000}},
        {"a flat run from k = 3 is capped to its end",
         {3000, 2500, 2000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000},
         {3000, 2500, 2000, 1000, capped(1000, 1), capped(1000, 2), capped(1000, 3), capped(1000, 4), capped(1000, 5),
          capped(1000, 6), capped(1000, 7), capped(1000, 8)}},
        {"a run of five after k is too short",
         {3000, 2500, 2000, 1000, 1000, 1000, 1000, 1000, 1000, 3000, 3000, 3000},
         {3000, 2500, 2000, 1000, 1000, 1000, 1000, 1000, 1000, 3000, 3000, 3000}},
        {"one outlier inside a step-1 run is passed over",
         {3000, 2500, 2000, 1000, 1000, 1000, 5000, 1000, 1000, 1000, 1000, 1000},
         {3000, 2500, 2000, 1000, capped(1000, 1), capped(1000, 2), capped(1000, 3), capped(1000, 4), capped(1000, 5),
          capped(1000, 6), capped(1000, 7), capped(1000, 8)}},
        {"an alternating run is capped on its own harmonics (step 2 from k = 4)",
         {3000, 2500, 2000, 100, 1000, 100, 1000, 100, 1000, 100, 1000, 100},
         {3000, 2500, 2000, 100, 1000, 100, capped(1000, 2), 100, capped(1000, 4), 100, capped(1000, 6), 100}},
        {"a run reaching harmonic 13 caps to the end of the series",
         {3000, 2500, 2000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 5000, 5000},
         {3000, 2500, 2000, 1000, capped(1000, 1), capped(1000, 2), capped(1000, 3), capped(1000, 4), capped(1000, 5),
          capped(1000, 6), capped(1000, 7), capped(1000, 8), capped(1000, 9), capped(1000, 10), capped(1000, 11),
          capped(1000, 12)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<float> levels = row.levels;
        DLDampFlatHarmonicRuns(levels.data(), static_cast<uint32_t>(levels.size()));
        for (size_t i = 0; i < levels.size(); ++i) {
            EXPECT_NEAR(levels[i], row.expected[i], row.expected[i] * 1e-4f)
                << "harmonic " << i + 1 << " was damped wrongly";
        }
    }
}

}  // namespace
