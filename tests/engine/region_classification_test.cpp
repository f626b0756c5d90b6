// Region merging, classification, low-hit linking, bursts, layer assignment and background sharing
// on the small ring: band records 50 Hz apart by 100 Hz (records 0..4 up to 500 Hz, 30.. from
// 3050 Hz), coarse bands of five records (500 Hz), block frames 17..48.
#include <gtest/gtest.h>

#include <algorithm>

#include "band_ring_fixture.h"
#include "engine/segmentation/event_regions.h"
#include "engine/segmentation/low_hit_marking.h"
#include "engine/segmentation/region_ids.h"
#include "engine/segmentation/region_layers.h"
#include "engine/segmentation/region_merging.h"

namespace {

// 60 records in coarse bands of 5 make exactly 12 bands, so coarse band b covers records 5b to 5b
// + 4. Change the three together.
constexpr uint32_t kClassBands = 60;
constexpr uint32_t kClassCoarseBands = 12;
constexpr uint32_t kRecordsPerCoarseBand = 5;

// A region list as the search leaves it (1536 slots, arrays the list owns).
struct RegionList {
    // Value-initialised, so slots and share pointers not yet filled are zero when the destructor
    // hands the list to DLRegionListFree.
    DLSegRegion* list = new DLSegRegion[kMaxBlockRegions]();
    uint32_t count = 0;
    ~RegionList() { DLRegionListFree(&list, &count); }

    // Adds a region with a share array holding `share` on its cells from the block's first frame on.
    DLSegRegion& Add(const BandRing& ring, uint8_t kind, uint32_t id, int32_t start, int32_t end, uint16_t low,
                     uint16_t high, float share) {
        // Takes the next slot without a bounds check, so a test must stay below kMaxBlockRegions.
        DLSegRegion& region = list[count++];
        region.kind = kind;
        region.regionId = id;
        region.startFrame = static_cast<uint16_t>(start);
        region.endFrame = static_cast<uint16_t>(end);
        // A region may start before the block; its peak is then put on the block's first frame,
        // which has a row in the share array.
        region.peakFrame = static_cast<uint16_t>(std::max(start, ring.F0()));
        region.lowBand = low;
        region.highBand = high;
        // One row per block frame, one column per coarse band, whatever the region's own extent:
        // frames 17..48 give 32 x 12 = 384 cells, and frame 40, band 2 is cell (40 - 17) x 12 + 2
        // = 278.
        const size_t cells = static_cast<size_t>(ring.Last() - ring.F0() + 1) * kClassCoarseBands;
        region.share = new float[cells]();
        // Frames before the block have no row; without the clamp, f - F0() would go negative and
        // wrap to a huge index. The end and high band are not clamped, so callers keep them inside
        // the block and the 12 bands.
        for (int32_t f = std::max(start, ring.F0()); f <= end; ++f) {
            for (uint32_t b = low; b <= high; ++b) region.share[static_cast<size_t>(f - ring.F0()) * kClassCoarseBands + b] = share;
        }
        return region;
    }
};

void Classify(BandRing& ring, RegionList& regions) {
    // List and count go in by address, so classification can change both; read regions.list afresh
    // afterwards rather than keeping a reference from Add.
    DLRegionClassify(ring.worker(), kClassCoarseBands, kRecordsPerCoarseBand, ring.F0(), 0, &regions.list, &regions.count,
                     nullptr, 0);
}

}  // namespace

TEST(RegionClassification, RegionsBegunBeforeTheBlockMergeOnlyWithTheirOwnKind) {
    struct Row {
        const char* name;
        uint8_t secondKind;
        uint32_t count;
    };
    const Row rows[] = {{"different kinds stay apart", kTagLowHit, 2}, {"same kind merges", kTagLowHitHigh, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BandRing ring(kClassBands, 50.0f, 100.0f);
        RegionList regions;
        // Both regions start two frames before the block and match in frames, bands and share, so
        // the second region's kind is all that can decide whether they merge.
        regions.Add(ring, kTagLowHitHigh, 11, ring.F0() - 2, ring.F0() + 5, 2, 8, 10.0f);
        regions.Add(ring, row.secondKind, 12, ring.F0() - 2, ring.F0() + 5, 2, 8, 10.0f);
        Classify(ring, regions);
        EXPECT_EQ(regions.count, row.count) << "overlapping regions from the previous block were merged wrongly";
        EXPECT_EQ(regions.list[0].regionId, 11u) << "the first region lost its id";
    }
}

TEST(RegionClassification, BroadbandRegionOverAHighLowHitBecomesItsEvent) {
    struct Row {
        const char* name;
        bool hitInLookBack;
    };
    const Row rows[] = {{"new hit gets a new id", false}, {"hit from the previous block keeps its id", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BandRing ring(kClassBands, 50.0f, 100.0f);
        // The look-back row starts on the block's first frame, so the hit tagged on the frame
        // before it is directly adjacent; frame 40 lies well inside the block.
        const int32_t start = row.hitInLookBack ? ring.F0() : 40;
        for (int32_t f = start; f <= start + 2; ++f) {
            // Records 0..2 (50 to 250 Hz) carry the hit in layer 1. Records 3 and 4 (350 and 450
            // Hz) get layer-0 energy and no hit tag, so linking has to bring them in.
            for (uint32_t k = 0; k <= 2; ++k) {
                ring.Record(f, k)->tag[1] = kTagLowHitHigh;
                ring.Record(f, k)->layers[1][kBandColumnLeft] = 100.0f;
            }
            for (uint32_t k = 3; k <= 4; ++k) ring.Set(f, k, 200.0f);
        }
        if (row.hitInLookBack) {
            // One tagged record on the look-back frame is enough to carry the id over.
            ring.Record(ring.F0() - 1, 1)->tag[1] = kTagLowHitHigh;
            ring.Record(ring.F0() - 1, 1)->regionId[1] = 4242;
        }
        RegionList regions;
        regions.Add(ring, kKindBroadband, DLRegionNewId(), start, start + 2, 0, 5, 10.0f);
        // Copied before classification, which rewrites the id in the region's own slot.
        const uint32_t oldId = regions.list[0].regionId;
        Classify(ring, regions);

        ASSERT_EQ(regions.count, 1u) << "the linked region was removed";
        const DLSegRegion& region = regions.list[0];
        EXPECT_EQ(region.kind, kTagLowHitHigh) << "the region did not take the hit's kind";
        if (row.hitInLookBack) {
            EXPECT_EQ(region.regionId, 4242u) << "a hit going on from the previous block lost its id";
        } else {
            EXPECT_NE(region.regionId, oldId) << "the linked region kept its old id";
            // Equality with the counter means the linked region's id was the last one issued.
            EXPECT_EQ(region.regionId, DLRegionIdCounter) << "the linked region's id is not a new one";
        }
        for (uint32_t k = 0; k <= 4; ++k) {
            SCOPED_TRACE(k);
            const DLBandRecord* record = ring.Record(start + 1, k);
            EXPECT_EQ(record->tag[1], kTagLowHitHigh) << "a record up to 500 Hz is not part of the hit";
            EXPECT_EQ(record->regionId[1], region.regionId) << "a hit record does not carry the region's id";
        }
        // The whole 200 moves to layer 1, although the region's share there was just 10.
        EXPECT_FLOAT_EQ(ring.Layer(start + 1, 3, 1), 200.0f) << "the band above the hit did not move into layer 1";
        EXPECT_FLOAT_EQ(ring.Layer(start + 1, 3, 0), 0.0f) << "the band above the hit kept its layer 0";
    }
}

TEST(RegionClassification, BurstStartsAtEightThousandOneHundredNinetyTwo) {
    struct Row {
        const char* name;
        float start;
        bool burst;
    };
    // The two starts lie either side of the limit, which is inclusive: 8192 already counts.
    const Row rows[] = {{"8191", 8191.0f, false}, {"8192", 8192.0f, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BandRing ring(kClassBands, 50.0f, 100.0f);
        const uint32_t k3050Hz = 30;
        // The levels fall on frames 40 to 43. The peak of 20000 is on frame 41, and the drop to
        // 1000 on frame 43 leaves 42 as the burst's last frame.
        ring.SetRun(k3050Hz, 40, {row.start, 20000.0f, 15000.0f, 1000.0f});
        // The list starts empty, so a region found afterwards was added by classification itself.
        RegionList regions;
        Classify(ring, regions);
        ASSERT_EQ(regions.count, row.burst ? 1u : 0u) << "the burst threshold is not 8192";
        for (int32_t f = 40; f <= 42; ++f) {
            SCOPED_TRACE(f);
            // Record 5 (550 Hz) was given no energy; its tag shows that the burst claims records
            // far from the loud one at 3050 Hz.
            EXPECT_EQ(ring.Record(f, 5)->tag[0], row.burst ? kKindBroadband : kKindBackground)
                << "the burst's frames are tagged wrongly";
        }
        // Without a burst the list is empty and has no first region to check.
        if (!row.burst) continue;
        const DLSegRegion& region = regions.list[0];
        EXPECT_EQ(region.kind, kKindBroadband) << "a burst is not a broadband region";
        EXPECT_EQ(region.startFrame, 40) << "the burst starts wrongly";
        EXPECT_EQ(region.endFrame, 42) << "the burst ends wrongly";
        EXPECT_EQ(region.peakFrame, 41) << "the burst's peak frame is wrong";
        EXPECT_EQ(region.highBand, kClassCoarseBands - 1) << "a burst does not cover every coarse band";
        EXPECT_EQ(ring.Record(41, 5)->regionId[0], region.regionId) << "the burst's records do not carry its id";
    }
}

TEST(RegionLayers, RegionTakesTheFirstFreeLayerOrLayerSeven) {
    struct Row {
        const char* name;
        bool layersInUse;
        uint32_t layer;
    };
    const Row rows[] = {{"layers free", false, 2}, {"layers 2..7 in use", true, 7}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BandRing ring(kClassBands, 50.0f, 100.0f);
        // Records 10..19 are coarse bands 2 and 3, the bands of the region added below.
        for (int32_t f = 40; f <= 41; ++f) {
            for (uint32_t k = 10; k < 20; ++k) ring.Set(f, k, 100.0f);
        }
        if (row.layersInUse) {
            // Filling layers 2..7 of a single record on one frame is enough to send the whole
            // region to layer 7, since its layer must be free across all its cells.
            for (uint32_t layer = 2; layer <= 7; ++layer) ring.Record(40, 10)->layers[layer][kBandColumnLeft] = 5.0f;
        }
        RegionList regions;
        regions.Add(ring, kTagLowHitHigh, 99, 40, 41, 2, 3, 30.0f);
        DLRegionAssignLayers(ring.worker(), kClassCoarseBands, kRecordsPerCoarseBand, regions.list, regions.count, ring.F0(),
                             ring.Last(), false);
        // Record 11 has its upper layers free in both rows, so it takes the share: 30 goes to the
        // region's layer and 100 - 30 = 70 stays in layer 0.
        const DLBandRecord* record = ring.Record(40, 11);
        EXPECT_FLOAT_EQ(record->layers[row.layer][kBandColumnLeft], 30.0f) << "the region's share is not in its layer";
        EXPECT_EQ(record->tag[row.layer], kTagLowHitHigh) << "the region's layer is not tagged 17";
        EXPECT_EQ(record->regionId[row.layer], 99u) << "the region's layer does not carry its id";
        EXPECT_FLOAT_EQ(record->layers[0][kBandColumnLeft], 70.0f) << "the share was not taken out of layer 0";
        if (row.layersInUse) {
            // Record 10 already holds 5 in layer 7, so it is passed over: nothing is added there
            // and layer 0 keeps its full 100.
            EXPECT_FLOAT_EQ(ring.Layer(40, 10, 7), 5.0f) << "a used layer 7 was overwritten";
            EXPECT_FLOAT_EQ(ring.Layer(40, 10, 0), 100.0f) << "a record with its layer in use gave up layer 0";
        }
    }
}

TEST(RegionLayers, BackgroundIsSharedAmongTheEventLayers) {
    BandRing ring(kClassBands, 50.0f, 100.0f);
    DLBandRecord* silent = ring.Record(40, 10);
    silent->tag[0] = 42;  // layer 0 empty in every column: its tag stays
    DLBandRecord* shared = ring.Record(40, 11);
    ring.Set(40, 11, 100.0f);
    // Event layers of 50 and 150 split the background of 100 by 1 to 3.
    shared->layers[2][kBandColumnLeft] = 50.0f;
    shared->tag[2] = kTagLowHitHigh;
    shared->layers[3][kBandColumnLeft] = 150.0f;
    shared->tag[3] = kKindHighShort;
    shared->tag[0] = 0;
    // This record has layer-0 energy but no event layer to receive it, so both its energy and its
    // burst tag must stay.
    DLBandRecord* burst = ring.Record(40, 12);
    ring.Set(40, 12, 100.0f);
    burst->tag[0] = kKindBroadband;
    uint32_t count = 0;
    DLBandRecord* records = DLBandRingFrame(ring.worker(), 40, &count);
    // The last argument is the index of the frame's last record, not a count, so the call spans
    // the whole frame.
    DLFrameShareBackground(ring.worker(), records, 0, 0, count - 1);

    EXPECT_EQ(silent->tag[0], 42) << "a record without layer-0 energy lost its layer-0 tag";
    // Layer 2 gets 100 x 50 / 200 = 25, making 75; layer 3 gets 100 x 150 / 200 = 75, making 225.
    // The total of 300 is kept.
    EXPECT_FLOAT_EQ(shared->layers[2][kBandColumnLeft], 75.0f) << "the background was not shared by amplitude";
    EXPECT_FLOAT_EQ(shared->layers[3][kBandColumnLeft], 225.0f) << "the background was not shared by amplitude";
    EXPECT_FLOAT_EQ(shared->layers[0][kBandColumnLeft], 0.0f) << "shared background stayed in layer 0";
    // The tag was set to 0 beforehand, so this value comes from the sharing, even though layer 0
    // is now empty.
    EXPECT_EQ(shared->tag[0], kKindBackground) << "a record with background is not tagged 126";
    EXPECT_EQ(burst->tag[0], kKindBroadband) << "a burst's layer 0 lost its tag on the default path";
    EXPECT_FLOAT_EQ(burst->layers[0][kBandColumnLeft], 100.0f) << "background without event layers moved";
}
