// Gathering the effects of a note group chain: counting first, then copies that take each group's
// time span, inner group first; walks that stop at a missing parent, an invalid track or a tree whose
// parents run in a circle.
#include <gtest/gtest.h>

#include <vector>

#include "document/notes/note_group_tree.h"
#include "effect_list_fixture.h"
#include "render/effects/group_effects.h"

namespace {

class GroupEffectCollection : public CurrentTrackFixture {
protected:
    // Adds a group with the given parent, placement span and Level entries of the given values.
    NoteGroupNode* AddGroup(uint32_t id, uint32_t parentId, float start, float end, std::vector<float> levels) {
        return AddLevelGroup(0, id, parentId, start, end, levels);
    }
    void TearDown() override {
        NoteGroupsFreeDetached(DLTracks[0].groupHead);
        DLTracks[0].groupHead = nullptr;
        CurrentTrackFixture::TearDown();
    }
};

TEST_F(GroupEffectCollection, InnerGroupFirstEachEntryOverItsGroupsSpan) {
    NoteGroupNode* outer = AddGroup(2, 0, 0.0f, 5.0f, {9.0f});
    NoteGroupNode* inner = AddGroup(1, 2, 1.0f, 3.0f, {4.0f, 5.0f});
    uint16_t count = 0;
    NoteGroupCollectEffects(-1, 1, nullptr, &count, false, nullptr);
    ASSERT_EQ(count, 3) << "the counting walk should add the entries of the group and its enclosing group";

    std::vector<EffectEntry> out(count);
    uint16_t copied = 0;
    NoteGroupCollectEffects(-1, 1, out.data(), &copied, true, nullptr);
    ASSERT_EQ(copied, 3);
    const float expectedValues[] = {4.0f, 5.0f, 9.0f};
    const float expectedStart[] = {1.0f, 1.0f, 0.0f};
    const float expectedEnd[] = {3.0f, 3.0f, 5.0f};
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(out[i].currentSlots[0].value, expectedValues[i]) << "entries gathered out of order";
        EXPECT_EQ(out[i].start, expectedStart[i]) << "the entry did not take its group's span";
        EXPECT_EQ(out[i].end, expectedEnd[i]);
    }
    EXPECT_EQ(out[0].currentSlots, inner->effects[0].currentSlots) << "a gathered copy should share its slots";
    EXPECT_EQ(inner->effects[0].start, 1.0f) << "the group's own entry should take the group's span";

    count = 0;
    NoteGroupCollectEffects(-1, 0, nullptr, &count, false, outer);
    EXPECT_EQ(count, 1) << "a walk from the outermost group counts only its own entries";
    count = 0;
    NoteGroupCollectEffects(4, 1, nullptr, &count, false, nullptr);
    EXPECT_EQ(count, 0) << "a track index that names no track gathered entries";
}

TEST_F(GroupEffectCollection, WalkEndsAtAMissingParentAndAtACircle) {
    NoteGroupNode* orphan = AddGroup(3, 8, 0.0f, 1.0f, {2.0f});
    uint16_t count = 0;
    NoteGroupCollectEffects(-1, 3, nullptr, &count, false, nullptr);
    EXPECT_EQ(count, 1) << "a missing parent should end the walk";
    EXPECT_EQ(orphan->parentId, 0u) << "the id of a parent that is gone should be cleared";

    AddGroup(5, 6, 0.0f, 1.0f, {1.0f});
    AddGroup(6, 5, 0.0f, 1.0f, {1.0f});
    count = 0;
    NoteGroupCollectEffects(-1, 5, nullptr, &count, false, nullptr);
    EXPECT_EQ(count, kGroupMaxDepth + 1) << "a circle of parents should end after the deepest nesting";
}

}  // namespace
