// Where the band-record ring keeps each frame: look-back slots first, then the block and the
// look-ahead frames; per-band loops read frequencies from the block's first frame.
#include <gtest/gtest.h>

#include "band_ring_fixture.h"
#include "engine/segmentation/band_records.h"

TEST(BandRecordRing, FramesMapToSlotsFromTheOldestLookBackFrame) {
    BandRing ring(12, 50.0f, 100.0f);
    struct Row {
        const char* name;
        int32_t frame;
        int32_t slot;
    };
    // The fixture's first frame is 17 with 17 look-back frames, so the oldest frame is 0 and the
    // 17 + 32 + 8 = 57 slots end at frame 56. A slot of -1 marks a frame on either side of that
    // range.
    const Row rows[] = {{"oldest look-back frame", ring.Oldest(), 0},
                        {"block's first frame", ring.F0(), 17},
                        {"last look-ahead frame", ring.Last(), 17 + 32 + 8 - 1},
                        {"before the ring", ring.Oldest() - 1, -1},
                        {"after the ring", ring.Last() + 1, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DLBandRingSlot(ring.worker(), row.frame), row.slot) << "a frame sits in the wrong ring slot";
        // Band 0 is below every frame's count of 12, so only the frame's position can make the
        // record null.
        EXPECT_EQ(DLBandRingRecord(ring.worker(), row.frame, 0) != nullptr, row.slot >= 0)
            << "a frame outside the ring gave a record, or one inside gave none";
    }
}

TEST(BandRecordRing, BandLoopsFollowTheBlocksFirstFrame) {
    BandRing ring(12, 50.0f, 100.0f);
    DLBlockState* worker = ring.worker();
    // Only this slot changes; the other frames keep the fixture's count of 12, which lets the
    // checks below tell whose count was used.
    worker->bandRecordCounts[17] = 7;  // the block's first frame holds 7 records
    EXPECT_EQ(DLBandRingBandCount(worker), 7u) << "the band count is not the first frame's record count";
    EXPECT_FLOAT_EQ(DLBandRingFrequency(worker, 6), 650.0f) << "band frequencies are not one bin width apart";
    // Band 7 still holds 750 Hz from the fixture, so a result of 0 comes from the count and not
    // from empty storage.
    EXPECT_EQ(DLBandRingFrequency(worker, 7), 0.0f) << "a band beyond the first frame's count has a frequency";
    EXPECT_NE(DLBandRingRecord(worker, ring.F0() + 1, 11), nullptr) << "another frame's own count was not used";
    EXPECT_EQ(DLBandRingRecord(worker, ring.F0(), 7), nullptr) << "a record beyond the frame's count was returned";
}

TEST(BandRecordRing, PerChannelWritesTouchEachColumnOnce) {
    struct Row {
        const char* name;
        uint32_t slots;
        uint32_t count;
    };
    const Row rows[] = {{"mono", 1, 1}, {"stereo", 3, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The ring is built for the channel slot global it sets, as the call below takes no
        // worker; its destructor restores the global before the next row.
        BandRing ring(12, 50.0f, 100.0f, row.slots);
        uint32_t columns[2] = {0, 0};
        ASSERT_EQ(DLBandChannelColumns(columns), row.count) << "wrong number of amplitude columns";
        EXPECT_EQ(columns[0], kBandColumnLeft) << "the first column is not the left (mono) one";
        if (row.count == 2) {
            EXPECT_EQ(columns[1], kBandColumnRight) << "the second column is not the right one";
        }
    }
}
