// The note group tree: new ids, grouping a note set with its refusals, removing notes under groups with
// and without the hold flag, ungrouping, member order after swaps, and copying grouped notes into
// another track. Trees are built by hand from small tables and checked member by member.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/notes/note_group_tree.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "note_set_fixture.h"
#include "platform/timed_status.h"

namespace {

// Builds the member entry that stands for a nested group: its id with the marker bit set. In one
// member list, 2 therefore means note 2 while GroupRef(2) means group 2, and code reading members
// must test the bit before using the number as a note index.
constexpr uint32_t GroupRef(uint32_t id) { return kGroupMemberIsGroup | id; }

class NoteGroupTree : public NoteSetFixture {
protected:
    void SetUp() override {
        // The hold flag and the status text are globals that outlive a single test, so both start
        // cleared. Otherwise a status left by an earlier test could satisfy or spoil a later
        // check.
        NoteSetFixture::SetUp();
        NoteGroupHoldFlag = 0;
        TimedStatusText[0] = 0;
    }
    void TearDown() override {
        // A failed ASSERT leaves a test at once, possibly between NoteGroupsHoldEmpty and
        // NoteGroupsReleaseEmpty. Clearing the flag here keeps that from reaching the next test.
        NoteGroupHoldFlag = 0;
        NoteSetFixture::TearDown();
    }

    // A track of n bodiless notes, 0.1 s apart, made current.
    static int32_t TrackOf(uint32_t n) {
        std::vector<float> starts;
        for (uint32_t k = 0; k < n; ++k) starts.push_back(0.1f * static_cast<float>(k));
        return AddTrack(BodilessTrack(starts), true);
    }

    // Appends a group with the members to the track's list; notes named get the group as theirs and
    // nested groups get it as parent.
    static NoteGroupNode* AddGroup(int32_t track, uint32_t id, std::vector<uint32_t> members, uint32_t parent = 0) {
        NoteGroupNode* node = AppendGroupNode(track, id, parent, members);
        for (uint32_t member : members) {
            // Only note members are linked back to the group here. A nested group gets its parent
            // from the parent argument of its own AddGroup call, so a test must write both sides
            // itself: the reference in the outer member list and the parent id of the inner group.
            if ((member & kGroupMemberIsGroup) == 0) NoteAt(track, member).groupId = id;
        }
        return node;
    }

    static std::vector<uint32_t> Members(const NoteGroupNode* node) {
        // A missing group reads as an empty list, so comparing it with expected members fails with
        // a message instead of dereferencing null.
        if (node == nullptr) return {};
        return std::vector<uint32_t>(node->members, node->members + node->memberCount);
    }

    static std::vector<uint32_t> GroupIds(int32_t track) {
        std::vector<uint32_t> ids;
        // Ids come out in list order from groupHead, so comparisons with this result check the
        // order of the nodes as well as which groups exist.
        for (NoteGroupNode* node = DLTracks[track].groupHead; node != nullptr; node = node->next) ids.push_back(node->id);
        return ids;
    }

    // Writes the selection directly and keeps the given order. No group is flagged as selected
    // here, so a test that needs a selected group sets kGroupSelected itself. The ASSERT inside
    // ends only this helper, not the test that called it.
    static void Select(const std::vector<uint32_t>& notes) {
        NoteSelectionSet->count = 0;
        for (uint32_t note : notes) {
            ASSERT_TRUE(NoteSelectionSet->count < NoteSelectionSet->capacity);
            NoteSelectionSet->indexes[NoteSelectionSet->count++] = note;
        }
    }

    // Copies the text up to its terminator, so that checks compare characters rather than the
    // address of the global buffer.
    static std::u16string Status() { return std::u16string(TimedStatusText); }
};

TEST_F(NoteGroupTree, NewIdsFillTheFirstGapAboveTheStart) {
    const int32_t t = TrackOf(3);
    AddGroup(t, 1, {0});
    AddGroup(t, 2, {1});
    AddGroup(t, 4, {2});
    // The search begins one above the start: 1 and 2 are taken, so 3 is the answer.
    EXPECT_EQ(NoteGroupNewId(0, t), 3u) << "the first free id above 0 should be 3";
    EXPECT_EQ(NoteGroupNewId(3, t), 5u) << "the first free id above 3 should be 5";
    // Adding one to all ones gives 0 in 32 bits, but 0 means "no group" in groupId and parentId,
    // so it must never be handed out. The search goes on from 1, finds 1 and 2 taken and again
    // ends at 3.
    EXPECT_EQ(NoteGroupNewId(0xFFFFFFFF, t), 3u) << "a start of all ones should wrap to a candidate of 1";
    // Only one track was added, so index 7 names none. All ones is the failure value, which
    // callers have to tell apart from a real id.
    EXPECT_EQ(NoteGroupNewId(0, 7), 0xFFFFFFFFu) << "a missing track should give no id";
}

TEST_F(NoteGroupTree, GroupingTwoLooseNotesMakesAnOutermostGroup) {
    const int32_t t = TrackOf(4);
    Select({1, 2});
    NoteGroupNode* node = NoteGroupCreate(NoteSelectionSet, 0, 0, u"Pair");
    ASSERT_NE(node, nullptr) << "two loose notes were not grouped";
    EXPECT_EQ(node->parentId, 0u) << "the new group should be outermost";
    EXPECT_EQ(Members(node), (std::vector<uint32_t>{1, 2})) << "the group should hold the two notes";
    // Membership is stored twice, in the group's member list and in the note's groupId. Both sides
    // have to agree after grouping.
    EXPECT_EQ(NoteAt(t, 1).groupId, node->id) << "a grouped note does not name its group";
    EXPECT_NE(node->flags & kGroupSelected, 0) << "a group made from the selection should be selected";
    EXPECT_EQ(std::u16string(node->name), u"Pair") << "the group's name was not kept";
}

TEST_F(NoteGroupTree, GroupingAWholeGroupWithALooseNoteNestsIt) {
    const int32_t t = TrackOf(4);
    NoteGroupNode* inner = AddGroup(t, 1, {0, 1});
    // The inner group counts as wholly selected here: it carries the flag and both of its notes
    // are in the selection below.
    inner->flags |= kGroupSelected;
    Select({0, 1, 2});
    NoteGroupNode* outer = NoteGroupCreate(NoteSelectionSet, 0, 0, nullptr);
    ASSERT_NE(outer, nullptr) << "a whole group and a loose note were not grouped";
    // Notes 0 and 1 do not appear in the outer list, because they are reached through the
    // reference to group 1. Listing them directly as well would give them two groups.
    EXPECT_EQ(Members(outer), (std::vector<uint32_t>{2, GroupRef(1)})) << "the new group should hold the note and the group";
    EXPECT_EQ(inner->parentId, outer->id) << "the selected group should now be nested";
    EXPECT_EQ(Members(inner), (std::vector<uint32_t>{0, 1})) << "the nested group lost members";
}

TEST_F(NoteGroupTree, SelectingExactlyOneWholeGroupCreatesNothing) {
    const int32_t t = TrackOf(4);
    AddGroup(t, 1, {0, 1})->flags |= kGroupSelected;
    Select({0, 1});
    // Null alone does not mean a refusal. Here the wanted grouping already exists, so the call
    // also returns null but leaves the status text empty, unlike the refusals in the next test.
    EXPECT_EQ(NoteGroupCreate(NoteSelectionSet, 0, 0, nullptr), nullptr) << "one whole group was grouped again";
    EXPECT_EQ(GroupIds(t), (std::vector<uint32_t>{1})) << "the groups changed";
    EXPECT_EQ(Status(), u"") << "no refusal should be shown for an existing grouping";
}

TEST_F(NoteGroupTree, RefusalsShowTheirStatusAndChangeNothing) {
    // Each row pairs a selection that cannot be grouped with the exact status text expected for
    // it. The name also picks the tree that is built in the loop.
    struct Row {
        const char* name;
        std::u16string status;
    };
    const Row rows[] = {
        {"too deep", u"Groups cannot be nested any deeper"},
        {"partial group", u"It is not possible to group with partially selected groups"},
        {"different groups", u"All selected notes and groups must be within the same group"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        // Without this reset, the text shown for the previous row could still be there when this
        // row is checked.
        TimedStatusText[0] = 0;
        const int32_t t = TrackOf(6);
        // The name is a plain char pointer, so it is turned into a string to compare its
        // characters and not its address.
        if (std::string(row.name) == "too deep") {
            // Groups 1..17: group k+1 inside group k, so group 17 has 16 enclosing groups.
            for (uint32_t id = 1; id <= 17; ++id) {
                // Each group but the last holds just a reference to the next one, and group 17
                // holds the two notes. Group 1 gets parent 0, which makes it the outermost.
                std::vector<uint32_t> members = id < 17 ? std::vector<uint32_t>{GroupRef(id + 1)} : std::vector<uint32_t>{0, 1};
                AddGroup(t, id, members, id - 1);
            }
            Select({0, 1});
        } else if (std::string(row.name) == "partial group") {
            AddGroup(t, 1, {0, 1, 2});
            // Note 0 brings in group 1 while its fellow members 1 and 2 stay unselected, so the
            // group is only partly covered.
            Select({0, 3});
        } else {
            AddGroup(t, 1, {0, 1});
            AddGroup(t, 2, {2, 3});
            // Both groups are only half selected as well, yet the expected text is the one about
            // different groups. This row therefore also pins down which refusal wins when more
            // than one could apply.
            Select({0, 2});
        }
        const std::vector<uint32_t> before = GroupIds(t);
        EXPECT_EQ(NoteGroupCreate(NoteSelectionSet, 0, 0, nullptr), nullptr) << "a refused grouping made a group";
        EXPECT_EQ(Status(), row.status) << "the wrong refusal was shown";
        EXPECT_EQ(GroupIds(t), before) << "a refused grouping changed the groups";
    }
}

TEST_F(NoteGroupTree, RemovingNotesTenToFourteenRenumbersAndPrunes) {
    for (const bool hold : {false, true}) {
        SCOPED_TRACE(hold ? "hold flag set" : "hold flag clear");
        ResetTable();
        const int32_t t = TrackOf(25);
        // The outer group mixes notes below, inside and above the removed range 10 to 14, plus a
        // reference. Group 2 holds nothing but removed notes, so it ends up empty.
        NoteGroupNode* outer = AddGroup(t, 1, {3, 10, 12, 15, 20, GroupRef(2)});
        AddGroup(t, 2, {11, 13}, 1);
        if (hold) NoteGroupsHoldEmpty(t);
        // The position is the first index after the removed notes and the delta is minus their
        // number, so indexes 10 to 14 go. In the outer group 3 stays, 10 and 12 vanish, 15 becomes
        // 10 and 20 becomes 15. Only the groups are updated by this call; the test leaves the note
        // records alone.
        NoteGroupsShiftIndexes(static_cast<uint32_t>(t), 15, -5);
        if (hold) {
            EXPECT_EQ(Members(outer), (std::vector<uint32_t>{3, 10, 15, GroupRef(2)}))
                << "the held empty group's reference should stay";
            ASSERT_NE(NoteGroupFind(&DLTracks[t], 2), nullptr) << "the emptied group should be held";
            EXPECT_EQ(NoteGroupFind(&DLTracks[t], 2)->memberCount, 0u) << "the removed notes stayed in the group";
            // Releasing is what prunes the held group and its reference in the outer group, so
            // from here on both passes must reach the same result.
            NoteGroupsReleaseEmpty(t);
        }
        EXPECT_EQ(Members(outer), (std::vector<uint32_t>{3, 10, 15}))
            << "members 10..14 should be gone and 15 and above renumbered by -5";
        EXPECT_EQ(NoteGroupFind(&DLTracks[t], 2), nullptr) << "the emptied group should be deleted";
        EXPECT_EQ(GroupIds(t), (std::vector<uint32_t>{1})) << "the wrong groups are left";
    }
}

TEST_F(NoteGroupTree, RemovingANoteWithKeepSlotLeavesAMarkUntilCompaction) {
    const int32_t t = TrackOf(4);
    NoteGroupNode* node = AddGroup(t, 1, {0, 1, 2});
    // The last argument asks for the slot to be kept. The member count stays 3, so positions in
    // the list remain valid for a caller that is still walking it.
    NoteGroupRemoveNote(1, t, 1);
    EXPECT_EQ(Members(node), (std::vector<uint32_t>{0, kGroupMemberRemoved, 2})) << "the slot should be kept as a mark";
    EXPECT_EQ(NoteAt(t, 1).groupId, 0u) << "the removed note still names its group";
    NoteGroupsCompact(t);
    EXPECT_EQ(Members(node), (std::vector<uint32_t>{0, 2})) << "compaction should drop the mark";
    // Removing a note from its group does not delete the note, so no index is renumbered and the
    // other member is still note 2 in the next call.
    NoteGroupRemoveNote(0, t, 0);
    NoteGroupRemoveNote(2, t, 0);
    EXPECT_EQ(DLTracks[t].groupHead, nullptr) << "a group emptied by removals should be pruned";
}

TEST_F(NoteGroupTree, UngroupingAllLevelsLeavesNoSelectedNoteGrouped) {
    for (const uint32_t allLevels : {0u, 1u}) {
        SCOPED_TRACE(allLevels != 0 ? "all levels" : "one level");
        ResetTable();
        const int32_t t = TrackOf(5);
        // Group 3 holds group 2, which holds group 1. The selected notes 0 and 1 sit in the
        // innermost one, so a single ungroup step can move them only as far as group 2.
        AddGroup(t, 3, {GroupRef(2), 3});
        AddGroup(t, 2, {GroupRef(1), 2}, 3);
        AddGroup(t, 1, {0, 1}, 2);
        Select({0, 1});
        NoteGroupUngroup(NoteSelectionSet, allLevels);
        if (allLevels == 0) {
            EXPECT_EQ(NoteAt(t, 0).groupId, 2u) << "one level should move the notes up to the enclosing group";
            EXPECT_EQ(NoteGroupFind(&DLTracks[t], 1), nullptr) << "the innermost group should be dissolved";
            // The reference to group 1 is gone and its notes are appended behind note 2. The list
            // is not in ascending order at this point.
            EXPECT_EQ(Members(NoteGroupFind(&DLTracks[t], 2)), (std::vector<uint32_t>{2, 0, 1}))
                << "the enclosing group should hold its note and the moved ones";
        } else {
            EXPECT_EQ(NoteAt(t, 0).groupId, 0u) << "a selected note is still grouped";
            EXPECT_EQ(NoteAt(t, 1).groupId, 0u) << "a selected note is still grouped";
        }
    }
}

TEST_F(NoteGroupTree, MembersAreSortedAfterSwaps) {
    const int32_t t = TrackOf(10);
    NoteGroupNode* node = AddGroup(t, 1, {7, 3, GroupRef(2)});
    AddGroup(t, 2, {5}, 1);
    // Neither 8 nor 9 is a member, so no member changes its value. The list must still come out
    // sorted, with the group reference behind the notes.
    NoteGroupsSwapNoteIndexes(t, 8, 9);
    EXPECT_EQ(Members(node), (std::vector<uint32_t>{3, 7, GroupRef(2)})) << "members should end up as 3, 7, ref(2)";

    // A large group takes the other sort.
    std::vector<uint32_t> many;
    // 7919 and 3000 share no factor, so this yields each value from 0 to 2999 exactly once in
    // scattered order. After sorting, member k must then equal k, which also reveals a lost or
    // doubled member.
    for (uint32_t k = 0; k < 3000; ++k) many.push_back((k * 7919u) % 3000u);
    NoteGroupNode* large = AddGroup(t, 9, {});
    // The member array is resized with realloc, so it has to come from the malloc family. The node
    // keeps owning it, and memberCount must be updated to match.
    large->members = static_cast<uint32_t*>(std::realloc(large->members, sizeof(uint32_t) * many.size()));
    std::memcpy(large->members, many.data(), sizeof(uint32_t) * many.size());
    large->memberCount = static_cast<uint32_t>(many.size());
    NoteGroupSortMembers(large);
    for (uint32_t k = 0; k < large->memberCount; ++k) {
        ASSERT_EQ(large->members[k], k) << "a group of 3000 members was not sorted";
    }
}

TEST_F(NoteGroupTree, GroupedNotesCopiedIntoAnotherTrackKeepTheirNesting) {
    const int32_t source = TrackOf(4);
    AddGroup(source, 1, {GroupRef(2), 3});
    AddGroup(source, 2, {0, 1}, 1);
    const int32_t destination = AddTrack(BodilessTrack({0.0f, 0.5f}), false);
    AddGroup(destination, 1, {0, 1});  // an id the copies must not take

    // Notes 0 and 1 come from the inner group and note 3 from the outer one. Note 2 is loose and
    // is not copied.
    NoteSet* set = SetOf(source, {0, 1, 3});
    ASSERT_NE(set, nullptr);
    uint32_t mapCount = 0;
    NoteGroupMapEntry* map = NoteGroupMapFromNoteSet(set, &mapCount, destination, 0);
    ASSERT_NE(map, nullptr) << "no group map was made";
    ASSERT_EQ(mapCount, 2u) << "the map should hold the group and its enclosing group";

    // The copier appends the notes with their old group ids, then joins them.
    ASSERT_EQ(DLAddNotes(static_cast<uint32_t>(destination), 0, 3), 1u);
    // DLAddNotes has only made room and has not raised the count. The loop below appends at the
    // count and raises it, so the copies land at 2, 3 and 4.
    DLNoteList& list = DLTracks[destination].noteLists[0];
    for (uint32_t source_index : {0u, 1u, 3u}) {
        DLNote copy = NoteAt(source, source_index);
        // The copied record still points to a node of the source track. Clearing the pointer keeps
        // the copy from reaching into the other track's tree; the old groupId stays, as the map
        // needs it to find the new group.
        copy.groupNode = nullptr;
        list.notes[list.count++] = copy;
    }
    // Copies 2, 3 and 4 stem from source notes 0, 1 and 3, which is why the members checked below
    // are 2 and 3 inside and 4 outside.
    for (uint32_t index = 2; index < 5; ++index) {
        EXPECT_TRUE(NoteGroupJoinCopiedNote(index, map, mapCount, source, destination, nullptr, 0))
            << "copied note " << index << " was not grouped";
    }
    // This still reads the map, so it has to run before the free. The caller owns the map.
    NoteGroupMapMarkChanged(map, mapCount, destination);
    std::free(map);

    DLTrack* record = &DLTracks[destination];
    const uint32_t innerId = NoteAt(destination, 2).groupId;
    NoteGroupNode* inner = NoteGroupFind(record, innerId);
    ASSERT_NE(inner, nullptr) << "the copied group does not exist";
    EXPECT_NE(innerId, 1u) << "a copied group took an id the track already uses";
    EXPECT_EQ(Members(inner), (std::vector<uint32_t>{2, 3})) << "the copied group should hold the two copied notes";
    NoteGroupNode* outer = NoteGroupFind(record, inner->parentId);
    ASSERT_NE(outer, nullptr) << "the copied group lost its enclosing group";
    // The inner group is found through its new id. A reference still carrying the source's id 2
    // would be wrong whenever the copy was given another one.
    EXPECT_EQ(Members(outer), (std::vector<uint32_t>{GroupRef(innerId), 4})) << "the enclosing copy should hold the group and note";
    EXPECT_EQ(NoteAt(destination, 4).groupId, outer->id) << "the copied loose member names the wrong group";
    EXPECT_EQ(Members(NoteGroupFind(record, 1)), (std::vector<uint32_t>{0, 1})) << "the existing group changed";
    EXPECT_EQ(NoteAt(source, 0).groupId, 2u) << "copying changed the source notes";
}

TEST_F(NoteGroupTree, LookupsFollowTheTree) {
    const int32_t t = TrackOf(5);
    AddGroup(t, 3, {GroupRef(2), 4});
    AddGroup(t, 2, {GroupRef(1), 2}, 3);
    AddGroup(t, 1, {0, 1}, 2);
    DLTrack* record = &DLTracks[t];
    // A value no group here can have, so a depth that was never written shows up in the check.
    uint32_t depth = 99;
    EXPECT_EQ(NoteGroupDepth(record, 1, &depth)->id, 3u) << "the outermost group is wrong";
    EXPECT_EQ(depth, 2u) << "group 1 has two enclosing groups";
    EXPECT_EQ(NoteGroupRoot(record, 1), 3u);
    EXPECT_TRUE(NoteGroupIsInside(record, 1, 3)) << "group 1 lies inside group 3";
    EXPECT_FALSE(NoteGroupIsInside(record, 3, 1)) << "group 3 does not lie inside group 1";
    // Notes 0 and 1 of group 1, note 2 of group 2 and note 4 of group 3 make four. The references
    // themselves are not counted.
    EXPECT_EQ(NoteGroupNoteCount(record, 3), 4u) << "the nested note count is wrong";
    EXPECT_TRUE(NoteGroupContainsNote(record, 3, 0)) << "a nested note was not found";
    // The two notes sit at different levels, 4 directly in group 3 and 0 two levels further down.
    // Sharing is decided by the outermost group, not by equal group ids.
    EXPECT_TRUE(NotesShareGroup(4, 0, t)) << "notes under one outermost group share it";
    // No group has id 77. Resolving must report failure and also reset the note to ungrouped, so
    // the stale id cannot match a group created later.
    NoteAt(t, 3).groupId = 77;
    EXPECT_FALSE(DLNoteResolveGroup(record, &NoteAt(t, 3))) << "an unknown group id resolved";
    EXPECT_EQ(NoteAt(t, 3).groupId, 0u) << "an unknown group id should be cleared";
}

TEST_F(NoteGroupTree, AnalysisRunsOfOneChainBecomeGroups) {
    // A negative limit closes every run, while with 0.9 the runs here must be left untouched,
    // chain ids included.
    for (const float limit : {-1.0f, 0.9f}) {
        SCOPED_TRACE(testing::Message() << "time limit " << limit);
        ResetTable();
        FixtureTrack table;
        const float starts[] = {0.0f, 0.15f, 0.3f, 2.0f};
        for (float start : starts) {
            FixtureNote note;
            note.start = start;
            // The chain id lives in the note body, so these notes need bodies and cannot come from
            // TrackOf.
            note.end = start + 0.1f;
            note.percussion = true;
            note.frames = 4;
            table.notes.push_back(note);
        }
        const int32_t t = AddTrack(table, true);
        // Notes 0 and 1 form a run of chain 5 and note 2 is alone in chain 6. Note 3 has chain 5
        // again but starts 1.85 s after note 1, too far to join it.
        const uint32_t chains[] = {5, 5, 6, 5};
        for (uint32_t k = 0; k < 4; ++k) NoteAt(t, k).part.body->linkId = chains[k];
        NoteGroupCreateFromAnalysis(t, 0, 0, limit);
        if (limit >= 0.0f) {
            EXPECT_EQ(DLTracks[t].groupHead, nullptr) << "runs that may still grow were grouped";
            EXPECT_EQ(NoteAt(t, 2).part.body->linkId, 6u) << "a run that may still grow lost its chain";
            continue;
        }
        ASSERT_NE(DLTracks[t].groupHead, nullptr) << "the run of chain 5 was not grouped";
        EXPECT_EQ(Members(DLTracks[t].groupHead), (std::vector<uint32_t>{0, 1})) << "the run holds the wrong notes";
        EXPECT_EQ(DLTracks[t].groupHead->next, nullptr) << "a single-note run was grouped";
        EXPECT_EQ(NoteAt(t, 2).part.body->linkId, 0u) << "a run of one note should lose its chain id";
        EXPECT_EQ(NoteAt(t, 3).part.body->linkId, 0u) << "a far note of the chain is a run of its own";
    }
}

TEST_F(NoteGroupTree, SelectingAndDeselectingAGroupTakesAllItsNotes) {
    const int32_t t = TrackOf(5);
    NoteGroupNode* outer = AddGroup(t, 1, {GroupRef(2), 4});
    NoteGroupNode* inner = AddGroup(t, 2, {1, 2}, 1);
    // Note 4 belongs to the outer group and is already selected, so selecting the group must add
    // only notes 1 and 2 behind it.
    Select({4});
    float earliest = -1.0f;
    float latest = -1.0f;
    ASSERT_TRUE(NoteGroupSelectMembers(t, outer, &earliest, &latest, nullptr, 0, 0)) << "selecting the group failed";
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{4, 1, 2})) << "the group's notes were not all added once";
    EXPECT_NE(outer->flags & kGroupSelected, 0) << "the group should be marked selected";
    EXPECT_FLOAT_EQ(earliest, 0.1f) << "the earliest start is wrong";
    // The bounds cover only the notes that were added. Note 4 starts at 0.4 s, so counting it
    // would push the latest end beyond 0.25.
    EXPECT_FLOAT_EQ(latest, 0.25f) << "the latest end of the added notes is wrong";

    // Set by hand so that the last check has a flag to see cleared, whether or not selecting the
    // outer group marks nested ones.
    inner->flags |= kGroupSelected;
    NoteGroupDeselect(&DLTracks[t], outer);
    EXPECT_EQ(Entries(NoteSelectionSet), std::vector<uint32_t>{}) << "deselecting should take every note of the group out";
    EXPECT_EQ(outer->flags & kGroupSelected, 0) << "the group stayed selected";
    EXPECT_EQ(inner->flags & kGroupSelected, 0) << "a nested group stayed selected";
}

}  // namespace
