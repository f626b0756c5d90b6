// The capture FIFO: bytes kept in arrival order up to the capacity, the rest dropped and counted, and a
// drain that hands over everything and starts the array afresh.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "media/capture_fifo.h"

TEST(CaptureFifoBytes, AppendKeepsWhatFitsAndCountsWhatItDrops) {
    CaptureFifo fifo(8);
    std::vector<uint8_t> first(5);
    std::iota(first.begin(), first.end(), 1);
    std::vector<uint8_t> second(10);
    std::iota(second.begin(), second.end(), 101);
    EXPECT_EQ(fifo.Append(first.data(), 5), 5);
    EXPECT_EQ(fifo.Append(second.data(), 10), 3) << "a full FIFO kept the wrong number of bytes";
    EXPECT_EQ(fifo.Fill(), 8);
    EXPECT_EQ(fifo.Dropped(), 7) << "the bytes that did not fit were not counted as lost";
    EXPECT_EQ(fifo.Append(second.data(), 4), 0) << "a full FIFO took more bytes";
    EXPECT_EQ(fifo.Dropped(), 11);

    // Sentinels around the destination show the drain writes exactly the bytes held.
    std::vector<uint8_t> destination(12, 0xEE);
    EXPECT_EQ(fifo.Drain(destination.data() + 2), 8);
    const std::vector<uint8_t> expected = {0xEE, 0xEE, 1, 2, 3, 4, 5, 101, 102, 103, 0xEE, 0xEE};
    EXPECT_EQ(destination, expected) << "the drained bytes are not the kept ones in arrival order";
    EXPECT_EQ(fifo.Fill(), 0);

    // After a drain the array fills from its start again.
    EXPECT_EQ(fifo.Append(second.data() + 5, 2), 2);
    std::vector<uint8_t> again(2);
    EXPECT_EQ(fifo.Drain(again.data()), 2);
    EXPECT_EQ(again, (std::vector<uint8_t>{106, 107})) << "bytes appended after a drain came out wrong";
    EXPECT_EQ(fifo.Drain(again.data()), 0) << "an empty FIFO drained bytes";
    EXPECT_EQ(fifo.Dropped(), 11) << "draining changed the count of lost bytes";
}

TEST(CaptureFifoBytes, NothingIsKeptFromNoBytesOrANullSource) {
    CaptureFifo fifo(4);
    const uint8_t byte = 9;
    EXPECT_EQ(fifo.Append(nullptr, 3), 0);
    EXPECT_EQ(fifo.Append(&byte, 0), 0);
    EXPECT_EQ(fifo.Append(&byte, -2), 0);
    EXPECT_EQ(fifo.Fill(), 0);
    EXPECT_EQ(fifo.Dropped(), 0) << "calls that offered no bytes counted lost bytes";
}
