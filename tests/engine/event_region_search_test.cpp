// Region search, growth, trim, carried regions and region ids on hand-made coarse-band levels over
// the small ring (block frames 17..48, look-back rows 0, coarse bands of 500 Hz).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "band_ring_fixture.h"
#include "engine/segmentation/event_regions.h"
#include "engine/segmentation/region_growth.h"
#include "engine/segmentation/region_ids.h"
#include "engine/segmentation/region_scan.h"

namespace {

// Events are cut out of a grid of coarse-band levels, and these tests check where the cuts fall. A
// test paints rectangles of frames and bands over a flat background, runs DLRegionFindAll or the
// search and growth separately, and compares spans, ids and shares. Finding a region moves its
// part of the levels into its share, so a search changes its input and the levels are built anew
// for each run. A region that reaches the block's last frame keeps its bands and profile there,
// and a carried region brings its id and start into the block.
constexpr uint32_t kCoarseBands = 14;
constexpr float kFloor = 4.0f;  // below the level that starts a scan

// Sets bands low..high of the frames first..last to level.
void Paint(BandRing& ring, std::vector<DLCoarseBandLevel>& levels, int32_t first, int32_t last, uint32_t low,
           uint32_t high, float level) {
    // Both ends are inclusive, and the level replaces what was there, so the later call wins where
    // rectangles overlap.
    for (int32_t f = first; f <= last; ++f) {
        for (uint32_t b = low; b <= high; ++b) ring.LevelAt(levels, kCoarseBands, f, b) = level;
    }
}

// Owns the list a search returns, so it is freed even when an ASSERT leaves the test early.
// Copying it would free the same list twice.
struct FoundRegions {
    DLSegRegion* list = nullptr;
    uint32_t count = 0;
    ~FoundRegions() {
        // The block's carry-over would take or release the end profiles; here they are simply freed.
        for (uint32_t i = 0; i < count; ++i) delete[] list[i].endProfile;
        // Comes last because the end profile pointers deleted above are stored in the list's own
        // entries.
        DLRegionListFree(&list, &count);
    }
};

float ShareAt(const BandRing& ring, const DLSegRegion& region, int32_t frame, uint32_t band) {
    // Rows of coarse bands are counted from the block's first frame: frame 42, band 5 is (42 - 17)
    // x 14 + 5 = 355. A frame before F0 would wrap in the cast.
    return region.share[static_cast<size_t>(frame - ring.F0()) * kCoarseBands + band];
}

}  // namespace

TEST(RegionSearch, BroadbandBurstOverFlatFloorGivesOneRegion) {
    BandRing ring(60, 50.0f, 100.0f);
    auto levels = ring.MakeLevels(kCoarseBands, kFloor);
    Paint(ring, levels, 40, 44, 2, 8, 1000.0f);
    FoundRegions found;
    found.list = DLRegionFindAll(ring.worker(), levels.data(), kCoarseBands, &found.count, ring.F0(), ring.Last(),
                                 nullptr, 0);
    ASSERT_EQ(found.count, 1u) << "one burst did not give exactly one region";
    const DLSegRegion& region = found.list[0];
    EXPECT_EQ(region.lowBand, 2) << "the region's low band is wrong";
    EXPECT_EQ(region.highBand, 8) << "the region's high band is wrong";
    EXPECT_EQ(region.startFrame, 40) << "the region's first frame is wrong";
    EXPECT_EQ(region.endFrame, 44) << "the region's last frame is wrong";
    EXPECT_EQ(region.centreBand, 5) << "the region's centre band is wrong";
    EXPECT_NE(region.regionId, 0u) << "a kept region has no id";
    // The share is what rises above the background, 1000 - 4 = 996, and the levels keep the
    // remaining 4.
    EXPECT_NEAR(ShareAt(ring, region, 42, 5), 1000.0f - kFloor, 0.01f) << "the region's share is not its rise";
    EXPECT_NEAR(ring.LevelAt(levels, kCoarseBands, 42, 5), kFloor, 0.01f) << "the region's share stayed in the levels";
}

TEST(RegionGrowth, RegionThatNeverFallsTenDecibelsReachesBothEnds) {
    BandRing ring(60, 50.0f, 100.0f);
    auto levels = ring.MakeLevels(kCoarseBands, 0.0f);
    Paint(ring, levels, ring.F0(), ring.Last(), 2, 8, 1000.0f);
    // Painted after the steady stretch so that it replaces it. 1100 against 1000 is just 0.8 dB,
    // enough to make frame 35 the loudest but far from a 10 dB fall.
    Paint(ring, levels, 35, 35, 2, 8, 1100.0f);
    FoundRegions found;
    found.list = DLRegionFindAll(ring.worker(), levels.data(), kCoarseBands, &found.count, ring.F0(), ring.Last(),
                                 nullptr, 0);
    ASSERT_EQ(found.count, 1u) << "a steady event was split";
    const DLSegRegion& region = found.list[0];
    EXPECT_EQ(region.peakFrame, 35) << "the region did not grow from its loudest frame";
    EXPECT_EQ(region.startFrame, ring.F0()) << "the region did not grow back to the block's first frame";
    EXPECT_EQ(region.endFrame, ring.Last()) << "the region did not grow to the last frame";
    // The region touches the last frame, so its span and profile there are kept for carrying it
    // into a following block.
    EXPECT_EQ(region.lowBandAtEnd, 2) << "the span at the block's end was not kept";
    EXPECT_EQ(region.highBandAtEnd, 8) << "the span at the block's end was not kept";
    EXPECT_NE(region.endProfile, nullptr) << "the profile at the block's end was not kept";
}

TEST(RegionGrowth, RenewedOnsetSplitsOnlyWhenSevenDecibelsStronger) {
    struct Row {
        const char* name;
        float renewed;
        uint32_t regions;
        int32_t firstEnd;
    };
    // The event falls from 4000 to 1400 and rises again on frames 44..45, by 5.4 or 7.2 dB.
    const Row rows[] = {{"+5.4 dB grows on", 2600.0f, 1, 45}, {"+7.2 dB is bridged", 3200.0f, 2, 43}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Made anew for each row, because the previous search took its regions out of the levels.
        BandRing ring(60, 50.0f, 100.0f);
        auto levels = ring.MakeLevels(kCoarseBands, kFloor);
        Paint(ring, levels, 40, 40, 2, 8, 4000.0f);
        Paint(ring, levels, 41, 41, 2, 8, 3600.0f);
        // From 4000 to 1400 is a fall of 9.1 dB, short of 10, so the region survives it and the
        // renewed rise decides. 2600 / 1400 is 5.4 dB and stays in one region up to frame 45; 3200
        // / 1400 is 7.2 dB and becomes a second region, so the first ends at 43.
        Paint(ring, levels, 42, 43, 2, 8, 1400.0f);
        Paint(ring, levels, 44, 45, 2, 8, row.renewed);
        FoundRegions found;
        found.list = DLRegionFindAll(ring.worker(), levels.data(), kCoarseBands, &found.count, ring.F0(), ring.Last(),
                                     nullptr, 0);
        ASSERT_EQ(found.count, row.regions) << "the renewed onset split the event wrongly";
        // Nothing here relies on the list being in time order, so the earliest start is searched
        // for. The count check above rules out an empty range, whose result could not be
        // dereferenced.
        const DLSegRegion* first = std::min_element(found.list, found.list + found.count,
                                                    [](const DLSegRegion& a, const DLSegRegion& b) {
                                                        return a.startFrame < b.startFrame;
                                                    });
        EXPECT_EQ(first->startFrame, 40) << "the event's first region starts wrongly";
        EXPECT_EQ(first->endFrame, row.firstEnd) << "the event's first region ends wrongly";
    }
}

TEST(RegionGrowth, TrimGivesTheCutBandsBackToTheLevels) {
    BandRing ring(60, 50.0f, 100.0f);
    auto levels = ring.MakeLevels(kCoarseBands, kFloor);
    Paint(ring, levels, 40, 44, 2, 8, 1000.0f);
    // The rises over the floor in bands 8 to 11 are 996, 400, 150 and 50, steps of 7.9 to 9.5 dB
    // that growth can pass. A tenth of 996 is 99.6: 150 lies above it and 50 below, so the region
    // must end at band 10.
    Paint(ring, levels, 40, 44, 9, 9, kFloor + 400.0f);  // each band within 10 dB of the one below it,
    Paint(ring, levels, 40, 44, 10, 10, kFloor + 150.0f);
    Paint(ring, levels, 40, 44, 11, 11, kFloor + 50.0f);  // but band 11 holds less than -20 dB of the peak
    DLSegRegion region{};
    // The test supplies the buffers itself: profile is in place before the search, and share
    // before the growth.
    std::vector<float> profile(kCoarseBands, 0.0f);
    region.profile = profile.data();
    DLRegionFindStrongest(ring.worker(), levels.data(), kCoarseBands, &region, ring.F0(), ring.Last());
    ASSERT_GT(region.strength, 0.0f) << "the burst was not found";
    // Frames 17 to 48 times 14 bands make 448 zeros.
    std::vector<float> share(static_cast<size_t>(ring.Last() - ring.F0() + 1) * kCoarseBands, 0.0f);
    region.share = share.data();
    DLRegionGrow(ring.worker(), levels.data(), kCoarseBands, &region, ring.F0(), ring.Last(), nullptr, 0);
    // No FoundRegions holds this region, so its end profile is freed here; profile and share
    // belong to the vectors.
    delete[] region.endProfile;
    EXPECT_EQ(region.highBand, 10) << "the weak top band was not trimmed";
    EXPECT_EQ(ShareAt(ring, region, 42, 11), 0.0f) << "a trimmed band kept its share";
    EXPECT_NEAR(ring.LevelAt(levels, kCoarseBands, 42, 11), kFloor + 50.0f, 0.01f)
        << "a trimmed band's share did not go back into the levels";
    EXPECT_NEAR(ring.LevelAt(levels, kCoarseBands, 42, 10), kFloor, 0.01f) << "a kept band's share went back";
}

TEST(RegionSearch, CarriedRegionKeepsItsIdAndStart) {
    BandRing ring(60, 50.0f, 100.0f);
    auto levels = ring.MakeLevels(kCoarseBands, kFloor);
    Paint(ring, levels, ring.F0(), ring.F0() + 5, 2, 8, 1000.0f);
    // An event handed over from an earlier block: it starts at frame 7 and peaks at 12, both
    // before this block's first frame 17, and ends at 20, inside the painted frames 17 to 22.
    DLSegRegion carried{};
    carried.regionId = 777;
    carried.kind = 18;
    carried.strength = 5000.0f;
    carried.startFrame = static_cast<uint16_t>(ring.F0() - 10);
    carried.endFrame = static_cast<uint16_t>(ring.F0() + 3);
    carried.peakFrame = static_cast<uint16_t>(ring.F0() - 5);
    carried.lowBand = 2;
    carried.highBand = 8;
    carried.centreBand = 5;
    carried.lowBandAtEnd = 2;
    carried.highBandAtEnd = 8;
    carried.centreBandAtEnd = 5;
    // Allocated with new[] because the search takes it over; the test itself does not free it.
    carried.endProfile = new float[kCoarseBands];
    std::fill(carried.endProfile, carried.endProfile + kCoarseBands, kFloor);

    FoundRegions found;
    found.list = DLRegionFindAll(ring.worker(), levels.data(), kCoarseBands, &found.count, ring.F0(), ring.Last(),
                                 &carried, 1);
    ASSERT_EQ(found.count, 1u) << "the continued event gave more or fewer than one region";
    const DLSegRegion& region = found.list[0];
    EXPECT_EQ(region.regionId, 777u) << "the event lost its id across the block boundary";
    EXPECT_EQ(region.kind, 18) << "the event lost its kind across the block boundary";
    EXPECT_EQ(region.startFrame, ring.F0() - 10) << "a region begun before the block was moved or trimmed";
    // The end moves from 20 to 22, the last painted frame, while the start stays at 7.
    EXPECT_EQ(region.endFrame, ring.F0() + 5) << "the carried region did not grow through the block";
    EXPECT_EQ(carried.regionId, 0u) << "the taken-over carried entry was not cleared";
    EXPECT_EQ(carried.endProfile, nullptr) << "the taken-over carried entry kept its end profile";
}

TEST(RegionIds, IdsTakenFromTwoThreadsNeverRepeat) {
    // Called before the threads start, since both take ids at once.
    DLRegionIdMutexInit();
    constexpr int kPerThread = 20000;
    std::vector<uint32_t> a(kPerThread);
    std::vector<uint32_t> b(kPerThread);
    std::thread first([&] {
        for (uint32_t& id : a) id = DLRegionNewId();
    });
    std::thread second([&] {
        for (uint32_t& id : b) id = DLRegionNewId();
    });
    // Both threads must have finished before the vectors are read. Each fills its own vector, so
    // the id source is what they share.
    first.join();
    second.join();
    std::set<uint32_t> seen(a.begin(), a.end());
    seen.insert(b.begin(), b.end());
    // A set drops duplicates, within one thread's ids as well as between the two, so 40000 entries
    // mean no id came twice.
    EXPECT_EQ(seen.size(), 2u * kPerThread) << "two workers were given the same region id";
    EXPECT_EQ(seen.count(0u), 0u) << "a region was given the id 0, which means none";
}
