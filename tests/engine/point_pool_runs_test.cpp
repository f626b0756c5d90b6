// The point pools of a block state: a request of 1..32 points is served by the short pool and any
// other length by the long pool, slots are handed out from the free cursor on, a freed slot pulls the
// cursor back, a full pool answers none, and the free-run count stops at the pool's end.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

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

// Whether this system makes pages resident on request (else the pools' first writes fault as before
// and only the values can be checked).
bool PopulatesOnRequest() {
#ifdef MADV_POPULATE_WRITE
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return false;
    const bool ok = madvise(page, 4096, MADV_POPULATE_WRITE) == 0;
    munmap(page, 4096);
    return ok;
#else
    return false;
#endif
}

// Which of the pages from `from` on are resident, one flag a page.
std::vector<bool> Resident(const void* from, size_t pages) {
    std::vector<unsigned char> flags(pages);
    EXPECT_EQ(mincore(const_cast<void*>(from), pages * 4096, flags.data()), 0) << "mincore failed";
    std::vector<bool> out(pages);
    for (size_t i = 0; i < pages; ++i) out[i] = (flags[i] & 1) != 0;
    return out;
}

// A handed-out long run has its first page made resident and a prepared run the pages of the points
// asked for, no further; points already written keep their values through both, and a run outside the
// pool is left alone.
TEST(PointPoolPages, RunsArePreparedAsFarAsTheyAreWritten) {
    DLBlockState state{};
    constexpr uint32_t kLength = 136;  // 4 pages a slot
    ASSERT_TRUE(DLPointPoolInit(&state.longPool, 4, kLength)) << "the long pool could not be made";
    const bool populates = PopulatesOnRequest();
    DLPartialPoint* run = DLPoolAlloc(&state, 0);
    ASSERT_NE(run, nullptr);
    if (populates) {
        EXPECT_EQ(Resident(run, 8), (std::vector<bool>{true, false, false, false, false, false, false, false}))
            << "a handed-out run's first page (only) should be resident";
    }
    for (uint32_t p = 0; p < 40; ++p) run[p].fundamental = static_cast<float>(p + 1);

    struct Row {
        uint32_t points;
        size_t residentPages;
    };
    // 92-byte points: 45 reach the second page, 90 the third.
    const Row rows[] = {{44, 1}, {45, 2}, {30, 2}, {90, 3}, {kLength, 4}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.points << " points prepared");
        DLPoolPrepareRun(&state, run, row.points);
        if (populates) {
            const std::vector<bool> resident = Resident(run, 8);
            for (size_t i = 0; i < 8; ++i) {
                EXPECT_EQ(resident[i], i < row.residentPages) << "page " << i << " of the slots";
            }
        }
        for (uint32_t p = 0; p < 40; ++p) {
            ASSERT_EQ(run[p].fundamental, static_cast<float>(p + 1)) << "preparing changed point " << p;
        }
    }
    std::vector<DLPartialPoint> elsewhere(4);
    elsewhere[0].fundamental = 7.0f;
    DLPoolPrepareRun(&state, elsewhere.data(), 4);
    EXPECT_EQ(elsewhere[0].fundamental, 7.0f) << "a run outside the pool was changed";

    DLPartialPoint* second = DLPoolAlloc(&state, 0);
    ASSERT_NE(second, nullptr);
    if (populates) {
        EXPECT_TRUE(Resident(second, 1)[0]) << "the second run's first page is not resident";
    }
    DLPointPoolFree(&state.longPool);
}

// The short pool lies packed: the pages under each handed-out run are resident when it is handed out,
// and earlier runs keep their points as later slots are readied around them.
TEST(PointPoolPages, PackedRunsAreResidentWhenHandedOut) {
    DLBlockState state{};
    constexpr uint32_t kSlots = 200;  // 200 runs of 2944 bytes, past the first batch of pages
    ASSERT_TRUE(DLPointPoolInit(&state.shortPool, kSlots, kShortRunPoints)) << "the short pool could not be made";
    const bool populates = PopulatesOnRequest();
    for (uint32_t i = 0; i < kSlots; ++i) {
        DLPartialPoint* run = DLPoolAlloc(&state, kShortRunPoints);
        ASSERT_NE(run, nullptr) << "slot " << i;
        if (populates) {
            const uintptr_t first = reinterpret_cast<uintptr_t>(run) & ~uintptr_t{4095};
            const uintptr_t last = (reinterpret_cast<uintptr_t>(run + kShortRunPoints) - 1) & ~uintptr_t{4095};
            for (const bool resident : Resident(reinterpret_cast<void*>(first), (last - first) / 4096 + 1)) {
                ASSERT_TRUE(resident) << "a page under run " << i << " was not resident when it was handed out";
            }
        }
        for (uint32_t p = 0; p < kShortRunPoints; ++p) run[p].fundamental = static_cast<float>(i * 100 + p);
    }
    for (uint32_t i = 0; i < kSlots; ++i) {
        const DLPartialPoint* run = state.shortPool.points + static_cast<size_t>(i) * kShortRunPoints;
        for (uint32_t p = 0; p < kShortRunPoints; ++p) {
            ASSERT_EQ(run[p].fundamental, static_cast<float>(i * 100 + p)) << "run " << i << " point " << p;
        }
    }
    DLPointPoolFree(&state.shortPool);
}

}  // namespace
