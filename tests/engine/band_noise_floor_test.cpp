// Coarse-band noise floors on a small ring: bands 50 Hz apart by 100 Hz (coarse bands of five
// records, 500 Hz), the first five records below 500 Hz.
#include <gtest/gtest.h>

#include <cmath>

#include "band_ring_fixture.h"
#include "engine/segmentation/band_noise_levels.h"

TEST(BandNoiseFloor, QuantileOfTheWindowAboveFiveHundredHertz) {
    struct Row {
        const char* name;
        float amplitude;
        float level;
        float peak;
    };
    // Six records at or above 500 Hz of equal amplitude fall into one step: the 1/6 quantile lies
    // 5/6 of a step below its top. Below 1024 the peak is held at 1024.
    const Row rows[] = {{"2000", 2000.0f, (512.0f - 5.0f / 6.0f) / 512.0f * 2000.0f, 2000.0f},
                        {"500 below the least peak", 500.0f, (250.0f - 5.0f / 6.0f) / 512.0f * 1024.0f, 1024.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BandRing ring(11, 50.0f, 100.0f);  // records 5..10 (550 .. 1050 Hz) count
        for (uint32_t k = 0; k < 11; ++k) ring.Set(ring.F0(), k, row.amplitude);
        uint32_t nb = 0;
        DLCoarseBandLevel* levels = DLBandNoiseLevels(ring.worker(), 5, 3, ring.F0(), ring.F0(), &nb);
        ASSERT_NE(levels, nullptr) << "no levels were made";
        ASSERT_EQ(nb, 3u) << "11 records of 5 a coarse band make 3 coarse bands";
        const DLCoarseBandLevel& band0 = DLCoarseLevelAt(levels, ring.worker(), nb, ring.F0(), 0);
        EXPECT_NEAR(band0.level, row.level, 0.01f) << "the floor is not the window's 1/6 quantile";
        EXPECT_FLOAT_EQ(band0.peak, row.peak) << "the window's peak is wrong";
        EXPECT_EQ(band0.steps, kLevelHistogramSteps) << "the stored level has no histogram";
        EXPECT_EQ(band0.total, 6) << "records below 500 Hz were counted";
        const DLCoarseBandLevel& band2 = DLCoarseLevelAt(levels, ring.worker(), nb, ring.F0(), 2);
        EXPECT_EQ(band2.level, 0.0f) << "a coarse band with fewer than (b + 1) x K500 records got a level";
        EXPECT_EQ(band2.steps, 0) << "a coarse band without enough records stored a histogram";
        DLBandNoiseLevelsFree(levels);
    }
}

TEST(BandNoiseFloor, LookBackRowsStayEmpty) {
    BandRing ring(40, 50.0f, 100.0f);
    for (int32_t f = ring.Oldest(); f <= ring.Last(); ++f) {
        for (uint32_t k = 0; k < 40; ++k) ring.Set(f, k, 3000.0f);
    }
    uint32_t nb = 0;
    DLCoarseBandLevel* levels = DLBandNoiseLevels(ring.worker(), 5, 3, ring.F0(), ring.Last(), &nb);
    ASSERT_NE(levels, nullptr) << "no levels were made";
    EXPECT_EQ(DLCoarseLevelAt(levels, ring.worker(), nb, ring.F0() - 1, 3).level, 0.0f)
        << "a look-back frame got a level";
    EXPECT_GT(DLCoarseLevelAt(levels, ring.worker(), nb, ring.Last(), 3).level, 2900.0f)
        << "the last frame of the range got no level";
    DLBandNoiseLevelsFree(levels);
}
