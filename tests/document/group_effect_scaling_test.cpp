// Scaling the effect times of a dragged note group: every call of a drag scales from the times the
// group had when the drag began, nested groups follow their outer group (also one without effects of
// its own), a note member is never taken for a group, and dropping the copies ends the drag. Groups are
// built by hand on an empty current track, each with effect entries whose envelopes come from a table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/drag/group_effect_scaling.h"
#include "document/notes/note_group_tree.h"
#include "render/effects/effect_list_append.h"
#include "track_fixture.h"

namespace {

constexpr uint32_t Ref(uint32_t id) { return kGroupMemberIsGroup | id; }

// One effect entry of a fixture group: its type and the point times of each value slot's envelope
// (no envelope for an empty list). Point values are the point's index + 1, so a change shows.
struct FixtureEntry {
    uint32_t type;
    std::vector<std::vector<float>> slotTimes;
};

class GroupEffectScaling : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        track = AddTrack(FixtureTrack{}, true);
        ASSERT_GE(track, 0) << "the fixture track could not be made";
    }

    // Appends a group to the current track's list.
    NoteGroupNode* AddGroup(uint32_t id, uint32_t parent, const std::vector<uint32_t>& members,
                            const std::vector<FixtureEntry>& entries) {
        NoteGroupNode* node = AppendGroupNode(track, id, parent, members);
        for (const FixtureEntry& row : entries) {
            float values[kEffectValueSlotLimit] = {0.0f, 0.0f};
            const int32_t index = EffectListAppend(row.type, &node->effects, nullptr, &node->effectCount,
                                                   &node->effectCapacity, values, true, -1.0f, -1.0f, -1.0f);
            EXPECT_GE(index, 0) << "a fixture effect entry could not be made";
            if (index < 0) continue;
            for (uint32_t k = 0; k < row.slotTimes.size(); ++k) {
                const std::vector<float>& times = row.slotTimes[k];
                if (times.empty()) continue;
                EffectSlot* slot = &node->effects[index].currentSlots[k];
                EXPECT_TRUE(EffectEnvelopeGrow(slot, static_cast<uint32_t>(times.size())));
                for (uint32_t j = 0; j < times.size(); ++j) {
                    slot->envelope->points[j] = {times[j], static_cast<float>(j + 1)};
                }
                slot->envelope->count = static_cast<uint32_t>(times.size());
            }
        }
        return node;
    }

    // The point times (or values) of slot k of entry i of a group.
    static std::vector<float> Times(const NoteGroupNode* node, uint32_t i, uint32_t k) {
        std::vector<float> out;
        const EffectEnvelope* envelope = node->effects[i].currentSlots[k].envelope;
        for (uint32_t j = 0; envelope != nullptr && j < envelope->count; ++j) out.push_back(envelope->points[j].time);
        return out;
    }
    static std::vector<float> Values(const NoteGroupNode* node, uint32_t i, uint32_t k) {
        std::vector<float> out;
        const EffectEnvelope* envelope = node->effects[i].currentSlots[k].envelope;
        for (uint32_t j = 0; envelope != nullptr && j < envelope->count; ++j) out.push_back(envelope->points[j].value);
        return out;
    }

    // The times scaled by ratio, the far point left where it is.
    static std::vector<float> Scaled(std::vector<float> times, float ratio) {
        for (float& t : times) {
            if (t < kEffectFarTime) t *= ratio;
        }
        return times;
    }

    // A group's single entry of type 6 with points at 1.0 s, 2.0 s and the far time.
    static std::vector<FixtureEntry> OneEnvelope() { return {{6, {{1.0f, 2.0f, kEffectFarTime}}}}; }

    int32_t track = -1;
};

TEST_F(GroupEffectScaling, EveryCallOfADragScalesFromTheTimesAtItsStart) {
    const std::vector<float> level = {0.5f, 1.0f, kEffectFarTime};
    const std::vector<float> pitch = {0.25f, kEffectFarTime};
    const std::vector<float> pitchSecond = {0.4f, 0.8f};
    NoteGroupNode* group = AddGroup(1, 0, {0, 1}, {{6, {level}}, {15, {pitch, pitchSecond}}});

    // The ratios a drag passes as the pointer moves back and forth.
    const float kRatios[] = {2.0f, 0.5f, 1.5f, 1.5f};
    for (const float ratio : kRatios) {
        SCOPED_TRACE("ratio " + std::to_string(ratio));
        NoteGroupScaleEffects(1, ratio);
        EXPECT_EQ(Times(group, 0, 0), Scaled(level, ratio)) << "the envelope was not scaled from its unscaled times";
        EXPECT_EQ(Times(group, 1, 0), Scaled(pitch, ratio)) << "the first slot of a two-value effect went wrong";
        EXPECT_EQ(Times(group, 1, 1), Scaled(pitchSecond, ratio)) << "the second value slot was not scaled";
        EXPECT_EQ(Values(group, 0, 0), (std::vector<float>{1.0f, 2.0f, 3.0f})) << "scaling changed the values";
        ASSERT_EQ(group->savedEffectCount, 2) << "the drag should keep an unscaled copy of both entries";
    }
    // The kept copy must not share envelopes with the scaled list.
    EXPECT_NE(group->savedEffects[0].currentSlots[0].envelope, group->effects[0].currentSlots[0].envelope)
        << "the unscaled copy shares its envelope with the scaled list";

    NoteGroupDropEffectCopies(1);
    EXPECT_EQ(group->savedEffects, nullptr) << "ending the drag kept the unscaled copy";
    EXPECT_EQ(group->savedEffectCount, 0) << "ending the drag left a count on the dropped copy";
    EXPECT_EQ(Times(group, 0, 0), Scaled(level, 1.5f)) << "ending the drag undid the scaling";

    // The next drag starts from the times the last one left.
    NoteGroupScaleEffects(1, 2.0f);
    EXPECT_EQ(Times(group, 0, 0), Scaled(level, 3.0f)) << "a new drag did not start from the times it found";
}

TEST_F(GroupEffectScaling, NestedGroupsFollowTheirOuterGroup) {
    struct Row {
        const char* name;
        bool outerHasEffects;
    };
    const Row kRows[] = {{"outer group with effects", true}, {"outer group without effects", false}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        track = AddTrack(FixtureTrack{}, true);
        // Group 1 holds note 4 and group 2, which holds group 3; group 4 stands beside them, so a note
        // member read as a group id would reach it.
        NoteGroupNode* outer = AddGroup(1, 0, {4, Ref(2)}, row.outerHasEffects ? OneEnvelope() : std::vector<FixtureEntry>{});
        NoteGroupNode* middle = AddGroup(2, 1, {Ref(3), 5}, OneEnvelope());
        NoteGroupNode* inner = AddGroup(3, 2, {6}, OneEnvelope());
        NoteGroupNode* beside = AddGroup(4, 0, {7}, OneEnvelope());
        const std::vector<float> unscaled = {1.0f, 2.0f, kEffectFarTime};

        for (const float ratio : {3.0f, 0.5f}) {
            NoteGroupScaleEffects(1, ratio);
            if (row.outerHasEffects) {
                EXPECT_EQ(Times(outer, 0, 0), Scaled(unscaled, ratio)) << "the dragged group was not scaled";
            }
            EXPECT_EQ(Times(middle, 0, 0), Scaled(unscaled, ratio)) << "a nested group was not scaled with its outer one";
            EXPECT_EQ(Times(inner, 0, 0), Scaled(unscaled, ratio)) << "a group nested two deep was not scaled";
            EXPECT_EQ(Times(beside, 0, 0), unscaled) << "a group outside the dragged one was scaled";
        }
        EXPECT_EQ(outer->savedEffects != nullptr, row.outerHasEffects)
            << (row.outerHasEffects ? "the dragged group kept no unscaled copy" : "a group without effects kept a copy");
        EXPECT_EQ(beside->savedEffects, nullptr) << "a group outside the drag kept a copy";
        EXPECT_NE(inner->savedEffects, nullptr) << "a nested group kept no unscaled copy";

        NoteGroupDropEffectCopies(1);
        for (const NoteGroupNode* node : {outer, middle, inner}) {
            EXPECT_EQ(node->savedEffects, nullptr) << "ending the drag left group " << node->id << " its copy";
        }
    }
}

TEST_F(GroupEffectScaling, MissingTrackOrGroupChangesNothingAndACircleEnds) {
    NoteGroupNode* group = AddGroup(1, 0, {0}, OneEnvelope());
    const std::vector<float> unscaled = {1.0f, 2.0f, kEffectFarTime};

    DLCurrentTrack = -1;
    NoteGroupScaleEffects(1, 2.0f);
    EXPECT_EQ(Times(group, 0, 0), unscaled) << "a group was scaled without a current track";
    EXPECT_EQ(group->savedEffects, nullptr) << "a copy was kept without a current track";
    DLCurrentTrack = track;
    NoteGroupScaleEffects(9, 2.0f);
    NoteGroupDropEffectCopies(9);
    EXPECT_EQ(Times(group, 0, 0), unscaled) << "an unknown group id scaled another group";

    // A damaged tree whose groups hold each other: the walk ends and each list is scaled once from its
    // unscaled times.
    NoteGroupNode* first = AddGroup(2, 3, {Ref(3)}, OneEnvelope());
    NoteGroupNode* second = AddGroup(3, 2, {Ref(2)}, OneEnvelope());
    NoteGroupScaleEffects(2, 2.0f);
    EXPECT_EQ(Times(first, 0, 0), Scaled(unscaled, 2.0f)) << "a circle of groups scaled a list more than once";
    EXPECT_EQ(Times(second, 0, 0), Scaled(unscaled, 2.0f)) << "a circle of groups scaled a list more than once";
    NoteGroupDropEffectCopies(2);
    EXPECT_EQ(first->savedEffects, nullptr) << "a copy in a circle of groups was kept";
    EXPECT_EQ(second->savedEffects, nullptr) << "a copy in a circle of groups was kept";
}

}  // namespace
