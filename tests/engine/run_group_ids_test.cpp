// A file fep's group ids are taken from per-block ranges and numbered once the run is over: whatever
// order the workers' blocks take their ids in, every id gets the number that taking them from the
// process-wide counter section by section, block by block (a section's lead-in block first) would give,
// and the counter goes on after them. A state without a planned block keeps taking from the counter.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/analysis/block_state.h"
#include "engine/analysis/group_ids.h"

namespace {

// Two sections: blocks 0..2, then the lead-in block 2 again and blocks 3..4.
const std::vector<uint32_t> kSectionBlocks = {3, 3};

struct PlannedBlock {
    int32_t section;
    int32_t block;
    int32_t firstBlock;
    uint32_t ids;  // ids the block takes
};

// In the run's order, with the numbers their ids must get: slot by slot, 1 on.
const PlannedBlock kBlocks[] = {
    {0, 0, 0, 2}, {0, 1, 0, 0}, {0, 2, 0, 3}, {1, 2, 2, 1}, {1, 3, 2, 4}, {1, 4, 2, 2},
};

class RunGroupIds : public testing::Test {
protected:
    void TearDown() override { DLEndRunGroupIds(); }

    // Takes every block's ids, visiting the blocks in the order given (indexes into kBlocks) one id at a
    // time, as workers whose blocks overlap would; returns each block's ids after numbering, counted
    // from the counter's next id when the run started (1 for that id), and ends the run.
    static std::vector<std::vector<uint32_t>> TakeInOrder(const std::vector<size_t>& order) {
        const auto first = static_cast<uint32_t>(DLGroupIdCounter);
        DLStartRunGroupIds(kSectionBlocks);
        std::vector<std::unique_ptr<DLBlockState>> states;
        for (const PlannedBlock& planned : kBlocks) {
            auto state = std::make_unique<DLBlockState>();
            state->section = planned.section;
            state->block = planned.block;
            state->firstBlock = planned.firstBlock;
            DLBeginBlockGroupIds(state.get());
            states.push_back(std::move(state));
        }
        std::vector<std::vector<uint32_t>> taken(std::size(kBlocks));
        bool more = true;
        while (more) {
            more = false;
            for (const size_t b : order) {
                if (taken[b].size() == kBlocks[b].ids) continue;
                taken[b].push_back(static_cast<uint32_t>(DLTakeGroupId(states[b].get())));
                more = true;
            }
        }
        for (auto& ids : taken) {
            for (uint32_t& id : ids) id = DLRunGroupId(id) - first + 1;
        }
        DLEndRunGroupIds();
        return taken;
    }
};

}  // namespace

TEST_F(RunGroupIds, IdsAreNumberedInTheRunsOrderWhateverOrderTheyWereTakenIn) {
    const std::vector<std::vector<size_t>> orders = {
        {0, 1, 2, 3, 4, 5},  // one worker
        {5, 4, 3, 2, 1, 0},  // the last section's blocks first
        {3, 0, 4, 2, 5, 1},  // interleaved
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(testing::Message() << "blocks visited from " << order[0]);
        const int32_t first = DLGroupIdCounter;
        const auto taken = TakeInOrder(order);
        uint32_t expected = 1;
        for (size_t b = 0; b < std::size(kBlocks); ++b) {
            for (const uint32_t id : taken[b]) {
                EXPECT_EQ(id, expected) << "section " << kBlocks[b].section << " block " << kBlocks[b].block;
                ++expected;
            }
        }
        EXPECT_EQ(DLGroupIdCounter, first + static_cast<int32_t>(expected) - 1)
            << "the counter does not go on after the run's ids";
    }
}

TEST_F(RunGroupIds, ABlockOutsideThePlanTakesFromTheProcessWideCounter) {
    DLStartRunGroupIds(kSectionBlocks);
    auto capture = std::make_unique<DLBlockState>();
    capture->section = -1;
    capture->block = 7;
    DLBeginBlockGroupIds(capture.get());
    const int32_t next = DLGroupIdCounter;
    EXPECT_EQ(DLTakeGroupId(capture.get()), next) << "the capture road's block did not take the counter's id";
    EXPECT_EQ(DLGroupIdCounter, next + 1) << "the counter was not advanced once";
    for (const uint32_t id : {0u, static_cast<uint32_t>(next), 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        EXPECT_EQ(DLRunGroupId(id), id) << "a value that is no block's id was changed";
    }
    DLEndRunGroupIds();
    for (const uint32_t id : {0u, 1u, 5u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        EXPECT_EQ(DLRunGroupId(id), id) << "an id outside a run's ranges was changed";
    }
}
