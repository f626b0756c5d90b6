// The point pools of a block state: a request of 1..32 points is served by the short pool and any
// other length by the long pool, slots are handed out from the free cursor on, a freed slot pulls the
// cursor back, a full pool answers none, and the free-run count stops at the pool's end.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/analysis/block_state.h"
#include "engine/analysis/point_pools.h"

namespace {

class PointPools : public ::testing::Test {
protected:
    void SetUp() override {
        state_ = std::make_unique<DLBlockState>();
        ASSERT_TRUE(DLPointPoolInit(&state_->longPool, 4, 10)) << "the long pool could not be made";
        ASSERT_TRUE(DLPointPoolInit(&state_->shortPool, 3, kShortRunPoints)) << "the short pool could not be made";
    }
    void TearDown() override {
        DLPointPoolFree(&state_->longPool);
        DLPointPoolFree(&state_->shortPool);
    }
    // The slot of a run in a pool.
    int64_t SlotOf(const DLPointPool& pool, const DLPartialPoint* run) {
        return (run - pool.points) / static_cast<int64_t>(pool.slotLength);
    }
    std::unique_ptr<DLBlockState> state_;
};

TEST_F(PointPools, TheRequestedLengthChoosesThePool) {
    struct Row {
        uint32_t length;
        bool isShort;
    };
    const Row rows[] = {{0, false}, {1, true}, {32, true}, {33, false}, {500, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.length << " points");
        DLPartialPoint* run = DLPoolAlloc(state_.get(), row.length);
        ASSERT_NE(run, nullptr) << "no run was handed out from a pool with free slots";
        EXPECT_EQ(DLInShortPool(state_.get(), run), row.isShort) << "the run came from the wrong pool";
        EXPECT_EQ(DLInLongPool(state_.get(), run), !row.isShort) << "the run came from the wrong pool";
        DLPoolFree(state_.get(), run);
    }
}

TEST_F(PointPools, SlotsComeFromTheCursorAndAFreedSlotIsTakenFirst) {
    DLPartialPoint* runs[4];
    for (int i = 0; i < 4; ++i) {
        runs[i] = DLPoolAlloc(state_.get(), 0);
        ASSERT_NE(runs[i], nullptr) << "slot " << i << " of a fresh pool was not free";
        EXPECT_EQ(SlotOf(state_->longPool, runs[i]), i) << "slots were not handed out in order";
    }
    EXPECT_EQ(DLPoolAlloc(state_.get(), 0), nullptr) << "a full long pool still handed out a run";
    EXPECT_FALSE(DLPoolHasFree(state_.get(), 1)) << "a full pool reported a free run";

    DLPoolFree(state_.get(), runs[2] + 5);  // a point inside the run frees its slot
    DLPoolFree(state_.get(), runs[1]);
    EXPECT_EQ(state_->longPool.freeCursor, 1u) << "freeing did not pull the cursor back to the lowest free slot";
    EXPECT_TRUE(DLPoolHasFree(state_.get(), 2)) << "two freed runs were not counted";
    EXPECT_FALSE(DLPoolHasFree(state_.get(), 3)) << "more free runs were counted than exist";
    EXPECT_EQ(DLPoolAlloc(state_.get(), 0), runs[1]) << "the lowest freed slot was not handed out first";
    EXPECT_EQ(DLPoolAlloc(state_.get(), 0), runs[2]) << "the next freed slot was not handed out";
}

TEST_F(PointPools, APointerOutsideBothPoolsChangesNothing) {
    DLPartialPoint* run = DLPoolAlloc(state_.get(), 0);
    ASSERT_NE(run, nullptr);
    std::vector<DLPartialPoint> elsewhere(10);
    DLPoolFree(state_.get(), elsewhere.data());
    const DLPartialPoint* pastEnd = state_->longPool.points + 4 * 10;
    DLPoolFree(state_.get(), pastEnd);
    EXPECT_FALSE(DLInLongPool(state_.get(), pastEnd)) << "the point past the pool's end counted as inside";
    EXPECT_EQ(state_->longPool.used[0], 1) << "a foreign pointer freed a slot";
    EXPECT_EQ(state_->longPool.freeCursor, 1u) << "a foreign pointer moved the cursor";
}

// Runs of a page or more start on page boundaries: each run still holds its full length apart from
// the others, a point inside a run frees that run's slot, and the pool ends after its last slot.
TEST(PointPoolPages, LongRunsOnPageBoundariesKeepTheirPointsApart) {
    DLBlockState state{};
    constexpr uint32_t kSlots = 3;
    constexpr uint32_t kLength = 136;  // the run length of a 44.1 kHz fep's long pool
    ASSERT_TRUE(DLPointPoolInit(&state.longPool, kSlots, kLength)) << "the long pool could not be made";
    DLPartialPoint* runs[kSlots];
    for (uint32_t i = 0; i < kSlots; ++i) {
        runs[i] = DLPoolAlloc(&state, 0);
        ASSERT_NE(runs[i], nullptr) << "slot " << i << " of a fresh pool was not free";
        EXPECT_EQ(reinterpret_cast<uintptr_t>(runs[i]) % 4096, 0u) << "run " << i << " does not start on a page";
        for (uint32_t p = 0; p < kLength; ++p) runs[i][p].fundamental = static_cast<float>(1000 * i + p);
    }
    EXPECT_EQ(DLPoolAlloc(&state, 0), nullptr) << "a full long pool still handed out a run";
    for (uint32_t i = 0; i < kSlots; ++i) {
        for (uint32_t p = 0; p < kLength; ++p) {
            ASSERT_EQ(runs[i][p].fundamental, static_cast<float>(1000 * i + p))
                << "point " << p << " of run " << i << " was overwritten by another run";
        }
    }
    const DLPartialPoint* pastLast = reinterpret_cast<const DLPartialPoint*>(
        reinterpret_cast<const unsigned char*>(state.longPool.points) + kSlots * state.longPool.slotStride);
    EXPECT_TRUE(DLInLongPool(&state, runs[kSlots - 1] + kLength - 1)) << "the last run's last point is outside";
    EXPECT_FALSE(DLInLongPool(&state, pastLast)) << "the place after the last slot counted as inside";
    DLPoolFree(&state, runs[1] + kLength - 1);  // the last point of run 1 frees run 1, not run 2
    EXPECT_EQ(state.longPool.used[1], 0) << "a point inside run 1 did not free its slot";
    EXPECT_EQ(state.longPool.used[2], 1) << "a point inside run 1 freed the next slot";
    EXPECT_EQ(DLPoolAlloc(&state, 0), runs[1]) << "the freed run was not handed out again";
    DLPointPoolFree(&state.longPool);
}

}  // namespace
