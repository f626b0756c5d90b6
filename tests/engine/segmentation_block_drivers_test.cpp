// The segmentation drivers: regions still sounding at the block's end are carried (re-based, with
// their ids) and the others release their end profiles; a segmented block ends on the compressed
// scale; outside voice mode the band-energy query gives 0 and a range-limited rebuild does nothing;
// in voice mode the query sums the chosen layers of the nearest records.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "band_ring_fixture.h"
#include "document/tracks/level_pitch_conversions.h"
#include "engine/segmentation/segmentation_drivers.h"

namespace {

// Keeps the band table's bin width for the drivers and puts it back.
struct BinWidth {
    // The initializer reads the old global width before the body overwrites it. The destructor
    // then restores it at scope exit, also when a failed ASSERT returns early.
    explicit BinWidth(float width) : saved(DLBandTable.binWidth) { DLBandTable.binWidth = width; }
    ~BinWidth() { DLBandTable.binWidth = saved; }
    float saved;
};

constexpr float kBinWidth = 21.533203f;

}  // namespace

TEST(SegmentationCarryOver, OnlyRegionsSoundingAtTheBlockEndAreCarried) {
    BandRing ring(64, 10.0f, kBinWidth);
    const uint16_t end = static_cast<uint16_t>(ring.End());
    DLSegRegion regions[3] = {};
    regions[0].startFrame = 20;
    regions[0].endFrame = static_cast<uint16_t>(end - 1);  // ends one frame early
    regions[0].regionId = 7;
    regions[1].startFrame = 20;
    // An end frame equal to the block's end is the lowest one that counts as still sounding.
    regions[1].endFrame = end;  // still sounding
    regions[1].peakFrame = 30;
    regions[1].strength = 5.0f;
    regions[1].regionId = 8;
    regions[2].startFrame = static_cast<uint16_t>(end - 1);
    regions[2].endFrame = static_cast<uint16_t>(end + 3);
    regions[2].peakFrame = static_cast<uint16_t>(end + 1);  // peak past the end: strength dropped
    regions[2].strength = 9.0f;
    regions[2].regionId = 9;
    float share = 0.0f;
    for (DLSegRegion& r : regions) {
        // Ownership of these arrays passes to DLRegionCarryOver, which releases the profile of a
        // region left behind and hands on the others, so the test deletes none itself.
        r.endProfile = new float[4]();
        r.share = &share;
    }
    // Kept before the call so that the check below can tell a moved profile from a fresh copy.
    float* carriedProfile = regions[1].endProfile;

    DLSegRegion* carried = nullptr;
    uint32_t count = 0;
    DLRegionCarryOver(ring.worker(), regions, 3, &carried, &count);
    // Must stop the test on failure, because the checks below index carried[0] and carried[1],
    // which come from regions[1] and regions[2].
    ASSERT_EQ(count, 2u) << "a region ending at the end frame - 1 must stay behind, the others go on";
    EXPECT_EQ(regions[0].endProfile, nullptr) << "the end profile of a region left behind is released";
    EXPECT_EQ(carried[0].regionId, 8u) << "a carried region keeps its id";
    EXPECT_EQ(carried[0].startFrame, 0) << "frames are lowered by the block span, not below 0";
    EXPECT_EQ(carried[0].endFrame, end - BandRing::kBlock) << "frames are lowered by the block span";
    EXPECT_EQ(carried[0].peakFrame, 0);
    // The strength depends on the peak frame before it is lowered: 30 lies before the end, so 5.0
    // stays although the lowered peak is 0, while end + 1 loses its 9.0.
    EXPECT_EQ(carried[0].strength, 5.0f) << "a peak inside the block keeps its strength";
    EXPECT_EQ(carried[0].endProfile, carriedProfile) << "the carried copy takes over the end profile";
    EXPECT_EQ(carried[0].share, nullptr) << "a carried copy has no share";
    EXPECT_EQ(carried[1].regionId, 9u);
    EXPECT_EQ(carried[1].strength, 0.0f) << "a peak at or past the end frame drops the strength";
    EXPECT_EQ(carried[1].startFrame, end - 1 - BandRing::kBlock);
    DLCarriedRegionsFree(carried, count);

    DLRegionCarryOver(ring.worker(), nullptr, 0, &carried, &count);
    EXPECT_NE(carried, nullptr) << "no regions still gives an (empty) carried array";
    EXPECT_EQ(count, 0u);
    DLCarriedRegionsFree(carried, count);
}

TEST(SegmentationBlock, EveryAmplitudeEndsOnTheCompressedScale) {
    struct Row {
        uint32_t slots;
        float amplitude;
    };
    // Full scale is the fixed point of the compression, so 32767 stays 32767, while 1000 becomes
    // 32767 * (1000 / 32767)^0.602, about 4009.
    const Row rows[] = {{1, 1000.0f}, {1, 32767.0f}, {3, 1000.0f}, {3, 32767.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.slots << " channel slots, amplitude " << row.amplitude);
        BandRing ring(96, 10.0f, kBinWidth, row.slots);
        BinWidth width(kBinWidth);
        // The fill starts at the ring's oldest frame rather than at F0, so the level is the same
        // in the earlier frames too.
        for (int32_t f = ring.Oldest(); f <= ring.Last(); ++f) {
            for (uint32_t k = 0; k < ring.bandCount(); ++k) ring.Set(f, k, row.amplitude);
        }
        DLSegRegion* carried = nullptr;
        uint32_t count = 0;
        DLSegmentBlock(ring.worker(), ring.F0(), ring.Last(), nullptr, 0, &carried, &count, true);
        const float expected = static_cast<float>(32767.0 * std::pow(row.amplitude / 32767.0, 0.6020599913));
        // All bands share one expected value, so sampling one frame in 7 and one band in 11 is
        // enough.
        for (int32_t f = ring.F0(); f <= ring.Last(); f += 7) {
            for (uint32_t k = 0; k < ring.bandCount(); k += 11) {
                ASSERT_NEAR(ring.Layer(f, k, 0), expected, 0.05f) << "frame " << f << " band " << k;
                if (row.slots >= 3) {
                    ASSERT_NEAR(ring.Layer(f, k, 0, kBandColumnRight), expected, 0.05f) << "right column, frame " << f;
                }
            }
        }
        // 21.533203 * 23 is 495.26 Hz, the whole number of bins closest to 500 Hz.
        EXPECT_NEAR(DLCoarseBandWidth, kBinWidth * 23.0f, 0.01f) << "the coarse band is about 500 Hz";
        DLCarriedRegionsFree(carried, count);
    }
}

TEST(SegmentationQueries, OutsideVoiceModeNothingIsMeasuredOrReported) {
    BandRing ring(32, 100.0f, kBinWidth);
    BinWidth width(kBinWidth);
    // The queried frame is filled loudly, so a result of 0 cannot come from silence.
    for (uint32_t k = 0; k < ring.bandCount(); ++k) ring.Set(ring.F0(), k, 20000.0f);
    for (const float f : {100.0f, 300.0f, 700.0f}) {
        EXPECT_EQ(DLBandEnergyNear(ring.worker(), ring.F0(), 0, 0xFF, 0, f), 0.0f)
            << "outside voice mode the band energy near " << f << " Hz must be 0";
    }
    DLSegRegion* carried = nullptr;
    // Starts at a nonzero value so that the check for 0 proves the call wrote it.
    uint32_t count = 5;
    // Getting back the frame that was passed in means that the rebuild did not advance.
    EXPECT_EQ(DLSegmentRange(ring.worker(), ring.F0(), 1, nullptr, 0, &carried, &count),
              static_cast<uint32_t>(ring.F0()))
        << "a range-limited rebuild outside voice mode does nothing";
    EXPECT_EQ(count, 0u) << "no carried regions are made";
    // Compressing would have moved 20000 to about 24342, so exact equality also shows that the
    // scale was left alone.
    EXPECT_EQ(ring.Layer(ring.F0(), 3, 0), 20000.0f) << "the ring was touched";
    EXPECT_EQ(DLBandRingBandCount(ring.worker()), ring.bandCount()) << "the ring's record count changed";
}

TEST(SegmentationQueries, InVoiceModeTheNearestRecordsLayersAreSummed) {
    BandRing ring(32, 100.0f, kBinWidth);
    BinWidth width(kBinWidth);
    // The queries below read this flag from the run record; without it they would return 0 as in
    // the test before.
    ring.worker()->run.modeVoice = 1;
    DLBandRecord* record = ring.Record(ring.F0(), 10);  // 315.3 Hz
    record->layers[0][kBandColumnLeft] = 8000.0f;
    record->layers[2][kBandColumnLeft] = 6000.0f;
    record->tag[2] = 17;
    const float f = record->frequency;
    // Compressed amplitudes do not add directly: both are expanded, summed and compressed again,
    // which gives about 10700 rather than 14000.
    const float both = DLCompressAmplitude(DLExpandAmplitude(8000.0f) + DLExpandAmplitude(6000.0f));
    // The mask 0x05 has bits 0 and 2 set, and tag 0 applies no tag filter.
    EXPECT_NEAR(DLBandEnergyNear(ring.worker(), ring.F0(), 0, 0x05, 0, f), both, 0.5f)
        << "layers 0 and 2 are summed on the expanded scale";
    // Layer 0 does not carry tag 17, so its 8000 drops out although the mask still selects it.
    EXPECT_NEAR(DLBandEnergyNear(ring.worker(), ring.F0(), 0, 0x05, 17, f), 6000.0f, 0.5f)
        << "a tag keeps only the layers carrying it";
    // The nearest record is now number 11, at 100 + 11 * 21.533 = 336.9 Hz, which this test leaves
    // unfilled.
    EXPECT_EQ(DLBandEnergyNear(ring.worker(), ring.F0(), 0, 0x05, 0, f + kBinWidth), 0.0f)
        << "a record one bin away is out of reach";
    EXPECT_EQ(DLBandEnergyNear(ring.worker(), ring.Last() + 1, 0, 0x05, 0, f), 0.0f)
        << "a frame past the ring gives 0";
}
