// Selecting, deselecting and measuring notes through their note groups: a grouped note brings its
// whole group (its outermost group when asked), drum notes in pitched boxes stand alone, deselecting a
// note takes its group's notes out, clearing the selection clears the groups' selected marks, and a
// group's peak level is its loudest member's. Groups are made with the group command on literal tracks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_selection.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "note_set_fixture.h"
#include "platform/fixture_key_state.h"
#include "platform/key_codes.h"

namespace {

// The option word of a grouped select: its outermost byte set or not.
constexpr uint32_t kSelectOutermost = 0x10000;
// Group flag of a box with no pitched note in it.
constexpr uint16_t kUnpitchedBox = 0x0040;

// The tests work on global state: the selection set, the track table and the marks on notes and
// groups. NestedTrack builds the usual two-level tree and leaves its ids in inner and outer;
// ClearAll then has to run between cases, because marks and entries of one case would otherwise
// count in the next.
class GroupSelectionThroughTree : public NoteSetFixture {
protected:
    void SetUp() override {
        NoteSetFixture::SetUp();
        // The hold flag is a global and the key state feeds the deselect tests, so both start from
        // a known state whatever ran before.
        NoteGroupHoldFlag = 0;
        keys.Hold({});
    }

    // Groups the notes (with the selected groups) as the group command does and returns the new id
    // (0 when nothing was made). The new group stays selected, so a following call can nest it.
    static uint32_t Group(const std::vector<uint32_t>& notes, uint16_t flags = 0) {
        // The entries are written straight into the selection set rather than through NoteSelect,
        // so a note that already belongs to a group can be listed without bringing its group
        // along.
        NoteSelectionSet->count = 0;
        for (uint32_t note : notes) {
            EXPECT_LT(NoteSelectionSet->count, NoteSelectionSet->capacity) << "the selection is too small";
            NoteSelectionSet->indexes[NoteSelectionSet->count++] = note;
        }
        NoteGroupNode* node = NoteGroupCreate(NoteSelectionSet, flags, 0, nullptr);
        return node == nullptr ? 0 : node->id;
    }

    // Nothing selected: no entries, no note marks, no group marks.
    static void ClearAll(int32_t track) {
        // A selection has three traces that must go together: the entries with their time range
        // (-1 for none), the mark on each note, and the mark on each group. A group mark left
        // behind would make the next Group call nest that group.
        NoteSelectionSet->count = 0;
        NoteSelectionSet->start = NoteSelectionSet->end = -1.0f;
        for (uint32_t i = 0; i < DLTracks[track].noteLists[0].count; ++i) NoteAt(track, i).flags &= ~kNoteSelectedMark;
        NoteGroupsDeselectAll(track);
    }

    static bool Selected(int32_t track, uint32_t groupId) {
        // An id that is not in the track's tree reads as not selected, so a lost group fails the
        // tests that expect a mark instead of crashing them.
        const NoteGroupNode* node = NoteGroupFind(&DLTracks[track], groupId);
        return node != nullptr && (node->flags & kGroupSelected) != 0;
    }

    // Takes a copy, so the set's own order is untouched; these tests check which notes are in, not
    // the order they were added.
    static std::vector<uint32_t> Sorted(std::vector<uint32_t> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    // Five bodiless notes 0.1 s apart (0.05 s long) in the current track; notes 1 and 2 form the
    // inner group, which with note 3 forms the outer group; notes 0 and 4 are loose.
    int32_t NestedTrack() {
        const int32_t t = AddTrack(BodilessTrack({0.0f, 0.1f, 0.2f, 0.3f, 0.4f}), true);
        EXPECT_GE(t, 0) << "the track was not made";
        // The order matters: the inner group is still selected when the second call runs, so it
        // becomes a child of the new group, which takes note 3 as its direct note. Clearing
        // between the two calls would lose the nesting that the parentId check below relies on.
        inner = Group({1, 2});
        outer = Group({1, 2, 3});
        EXPECT_NE(inner, 0u) << "the inner group was not made";
        EXPECT_NE(outer, 0u) << "the outer group was not made";
        EXPECT_EQ(NoteGroupFind(&DLTracks[t], inner)->parentId, outer) << "the inner group was not nested";
        ClearAll(t);
        return t;
    }

    FixtureKeyState keys;
    uint32_t inner = 0;
    uint32_t outer = 0;
};

TEST_F(GroupSelectionThroughTree, AGroupedNoteSelectsItsWholeGroup) {
    const int32_t t = NestedTrack();
    struct Row {
        const char* name;
        uint32_t note;
        bool outermost;
        std::vector<uint32_t> selected;
        bool innerSelected;
        bool outerSelected;
        float start;
        float end;
    };
    // The ranges follow from the 0.1 s spacing and 0.05 s length: the inner group runs from note 1
    // at 0.1 to the end of note 2 at 0.2 + 0.05 = 0.25, the outer one to the end of note 3 at
    // 0.35.
    const Row rows[] = {
        {"note of the inner group", 1, false, {1, 2}, true, false, 0.1f, 0.25f},
        {"note of the inner group, outermost", 1, true, {1, 2, 3}, false, true, 0.1f, 0.35f},
        {"second note of the inner group, outermost", 2, true, {1, 2, 3}, false, true, 0.1f, 0.35f},
        {"direct note of the outer group", 3, false, {1, 2, 3}, false, true, 0.1f, 0.35f},
        {"loose note", 0, true, {0}, false, false, 0.0f, 0.05f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ClearAll(t);
        const uint32_t options = row.outermost ? kSelectOutermost : 0;
        ASSERT_EQ(NoteSelect(row.note, nullptr, nullptr, kSelectWithGroup, kSelectSortAfter, kSelectTestDuplicate,
                             options), 1u) << "the note was refused";
        EXPECT_EQ(Sorted(Entries(NoteSelectionSet)), row.selected) << "the wrong notes were selected";
        for (uint32_t note : row.selected) {
            EXPECT_NE(NoteAt(t, note).flags & kNoteSelectedMark, 0u) << "selected note " << note << " carries no mark";
        }
        // The mark goes to the group that was selected as a whole. When the outermost group is
        // taken, the nested one stays unmarked although all its notes are in.
        EXPECT_EQ(Selected(t, inner), row.innerSelected) << "the inner group's selected mark is wrong";
        EXPECT_EQ(Selected(t, outer), row.outerSelected) << "the outer group's selected mark is wrong";
        EXPECT_FLOAT_EQ(NoteSelectionSet->start, row.start) << "the selection does not start at its earliest note";
        EXPECT_FLOAT_EQ(NoteSelectionSet->end, row.end) << "the selection does not end at its latest note";
    }
}

TEST_F(GroupSelectionThroughTree, NotesAlreadySelectedAreNotAddedTwice) {
    const int32_t t = NestedTrack();
    // Note 2 goes in without its group, so the group select that follows meets one member already
    // listed and has to add just notes 1 and 3.
    ASSERT_EQ(NoteSelect(2, nullptr, nullptr, kSelectNoteAlone, kSelectSortAfter, kSelectTestDuplicate,
                         kSelectOptionsNone), 1u) << "note 2 alone was refused";
    ASSERT_EQ(NoteSelect(1, nullptr, nullptr, kSelectWithGroup, kSelectSortAfter, kSelectTestDuplicate,
                         kSelectOutermost), 1u) << "note 1 was refused";
    EXPECT_EQ(Sorted(Entries(NoteSelectionSet)), (std::vector<uint32_t>{1, 2, 3}))
        << "a note selected before its group was listed twice";
    EXPECT_NE(NoteAt(t, 3).flags & kNoteSelectedMark, 0u) << "the rest of the group was not marked selected";

    // With the whole group already in, another of its notes adds nothing and says so.
    float earliest = -1.0f;
    float latest = -1.0f;
    // Membership can be tested by the note's mark or by searching the set. Both must find note 3's
    // group complete, return false and leave the two times at their starting -1.
    for (uint32_t markTest : {0u, 1u}) {
        SCOPED_TRACE(markTest != 0 ? "by selection mark" : "by search");
        EXPECT_FALSE(NoteGroupMembers(3, &earliest, &latest, -1, NoteSelectionSet, markTest, 0, 1))
            << "a fully selected group reported added notes";
        EXPECT_EQ(NoteSelectionSet->count, 3u) << "a fully selected group grew the selection";
    }
    EXPECT_EQ(earliest, -1.0f) << "nothing added, yet the earliest start moved";
}

TEST_F(GroupSelectionThroughTree, AGroupFillsASmallSetThatIsNotTheSelection) {
    const int32_t t = NestedTrack();
    NoteSet* set = NoteSetAppendNew(static_cast<int16_t>(t), 1, false);
    ASSERT_NE(set, nullptr) << "the set was not made";
    float earliest = -1.0f;
    float latest = -1.0f;
    // Membership is tested by search here, since the note marks describe the selection and not
    // this set. Note 2 sits in the inner group, yet the whole outer group comes in, with the times
    // 0.1 and 0.3 + 0.05 = 0.35.
    EXPECT_TRUE(NoteGroupMembers(2, &earliest, &latest, t, set, 0, 0, 1)) << "the group added nothing";
    EXPECT_EQ(Sorted(Entries(set)), (std::vector<uint32_t>{1, 2, 3})) << "the full set did not grow to the group";
    EXPECT_GE(set->capacity, 3u) << "the set holds more entries than slots";
    EXPECT_FLOAT_EQ(earliest, 0.1f) << "the earliest start of the group is wrong";
    EXPECT_FLOAT_EQ(latest, 0.35f) << "the latest end of the group is wrong";
    EXPECT_EQ(NoteSelectionSet->count, 0u) << "filling another set changed the selection";

    // The track has notes 0 to 4 and the table holds one track, so note 9 and track 5 are both out
    // of range and must be refused before anything is read through them.
    EXPECT_FALSE(NoteGroupMembers(9, &earliest, &latest, t, set, 0, 0, 1)) << "a missing note added something";
    EXPECT_FALSE(NoteGroupMembers(1, &earliest, &latest, 5, set, 0, 0, 1)) << "a missing track added something";
}

TEST_F(GroupSelectionThroughTree, DrumNotesInAPitchedBoxAreSelectedAlone) {
    FixtureTrack table;
    for (uint32_t k = 0; k < 6; ++k) {
        FixtureNote note;
        note.start = 0.1f * static_cast<float>(k);
        note.end = note.start + 0.05f;
        note.percussion = k != 1;  // note 1 is the only pitched note
        table.notes.push_back(note);
    }
    const int32_t t = AddTrack(table, true);
    ASSERT_GE(t, 0);
    const uint32_t pitchedBox = Group({0, 1}, kGroupBoxed);
    // A new group stays selected, so without this clear the drum box would take the pitched box in
    // as a nested group.
    ClearAll(t);
    const uint32_t drumBox = Group({2, 3}, kGroupBoxed);
    ClearAll(t);
    const uint32_t plainGroup = Group({4, 5});
    ClearAll(t);
    // The product is zero as soon as one of the three ids is 0, the value Group returns when
    // nothing was made.
    ASSERT_NE(pitchedBox * drumBox * plainGroup, 0u) << "a group was not made";
    // The flag is set by hand to tell the two boxes apart, since both were made with kGroupBoxed
    // alone.
    NoteGroupFind(&DLTracks[t], drumBox)->flags |= kUnpitchedBox;

    struct Row {
        const char* name;
        uint32_t note;
        std::vector<uint32_t> selected;
    };
    // The rule is one-sided: drum note 0 comes alone, but pitched note 1 of the same box brings
    // note 0 with it. A drum note still brings its group when the box is unpitched or the group
    // has no box.
    const Row rows[] = {
        {"drum note in a pitched box", 0, {0}},
        {"pitched note of that box", 1, {0, 1}},
        {"drum note in a drum box", 2, {2, 3}},
        {"drum note in an unboxed group", 5, {4, 5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ClearAll(t);
        ASSERT_EQ(NoteSelect(row.note, nullptr, nullptr, kSelectWithGroup, kSelectSortAfter, kSelectTestDuplicate,
                             kSelectOptionsNone), 1u) << "the note was refused";
        EXPECT_EQ(Sorted(Entries(NoteSelectionSet)), row.selected) << "the wrong notes were selected";
    }
}

TEST_F(GroupSelectionThroughTree, DeselectingANoteTakesItsGroupOut) {
    const int32_t t = NestedTrack();
    struct Row {
        const char* name;
        uint32_t note;
        bool outermost;
        bool optionHeld;
        std::vector<uint32_t> left;
    };
    // Each row starts from notes 0 to 3 selected, note 0 alone and the others through the outer
    // group. Deselecting note 1 takes out 1 and 2 by its inner group, 1 to 3 by the outermost, and
    // just itself with Option held.
    const Row rows[] = {
        {"note of the inner group", 1, false, false, {0, 3}},
        {"note of the inner group, outermost", 1, true, false, {0}},
        {"direct note of the outer group", 3, false, false, {0}},
        {"Option held keeps the group", 1, false, true, {0, 2, 3}},
        {"loose note", 0, true, false, {1, 2, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ClearAll(t);
        // Keys are released before the starting selection is built and Option goes down after it,
        // so the key held in one row cannot affect the next row or the selecting calls.
        keys.Hold({});
        ASSERT_EQ(NoteSelect(0, nullptr, nullptr, kSelectNoteAlone, kSelectSortAfter, kSelectTestDuplicate,
                             kSelectOptionsNone), 1u);
        ASSERT_EQ(NoteSelect(1, nullptr, nullptr, kSelectWithGroup, kSelectSortAfter, kSelectTestDuplicate,
                             kSelectOutermost), 1u);
        ASSERT_EQ(NoteSelectionSet->count, 4u) << "the starting selection is wrong";
        if (row.optionHeld) keys.Hold({kVirtualKeyOption});
        EXPECT_EQ(NoteDeselect(row.note, true, row.outermost), 1u) << "the selected note was not deselected";
        EXPECT_EQ(Sorted(Entries(NoteSelectionSet)), row.left) << "the wrong notes are left selected";
        for (uint32_t note = 0; note < 5; ++note) {
            const bool left = std::find(row.left.begin(), row.left.end(), note) != row.left.end();
            // The check is for notes that went out along with the one named. In the first row that
            // is note 2; note 4 was never selected and must have no mark either.
            if (note == row.note || left) continue;
            EXPECT_EQ(NoteAt(t, note).flags & kNoteSelectedMark, 0u) << "deselected note " << note << " kept its mark";
        }
    }

    // Deselecting the whole outer group clears its selected mark and its nested group's.
    ClearAll(t);
    keys.Hold({});
    ASSERT_EQ(NoteSelect(3, nullptr, nullptr, kSelectWithGroup, kSelectSortAfter, kSelectTestDuplicate,
                         kSelectOptionsNone), 1u);
    // Selecting through note 3 marks the outer group but not the nested one, so the inner mark is
    // set by hand to give the deselect something to clear.
    NoteGroupFind(&DLTracks[t], inner)->flags |= kGroupSelected;
    NoteGroupDeselectForNote(3, -1, false);
    EXPECT_FALSE(Selected(t, outer)) << "the deselected group stayed selected";
    EXPECT_FALSE(Selected(t, inner)) << "the group nested in a deselected group stayed selected";
}

TEST_F(GroupSelectionThroughTree, ANoteOfAnotherTrackLeavesTheSelectionAlone) {
    const int32_t t = NestedTrack();
    const int32_t other = AddTrack(BodilessTrack({0.0f, 0.1f, 0.2f, 0.3f}), true);
    ASSERT_GE(other, 0);
    ASSERT_NE(Group({1, 2}), 0u) << "the other track's group was not made";
    ClearAll(other);
    // Adding the second track made it current, and the selection calls work on the current track,
    // so the first one is put back before selecting.
    DLCurrentTrack = t;
    ASSERT_EQ(NoteSelect(1, nullptr, nullptr, kSelectWithGroup, kSelectSortAfter, kSelectTestDuplicate,
                         kSelectOutermost), 1u);
    // Note 1 is grouped with note 2 in both tracks. If the track argument were ignored, these
    // indexes would match entries of the current selection and take them out.
    NoteGroupDeselectForNote(1, other, false);
    EXPECT_EQ(Sorted(Entries(NoteSelectionSet)), (std::vector<uint32_t>{1, 2, 3}))
        << "another track's group took notes out of this track's selection";
}

TEST_F(GroupSelectionThroughTree, ClearingTheSelectionClearsEveryGroupsMark) {
    const int32_t t = NestedTrack();
    // Two selects are needed to get both marks: note 1 marks the inner group, then note 3 marks
    // the outer one and adds itself, as notes 1 and 2 are already in.
    ASSERT_EQ(NoteSelect(1, nullptr, nullptr, kSelectWithGroup, kSelectSortAfter, kSelectTestDuplicate,
                         kSelectOptionsNone), 1u);
    ASSERT_EQ(NoteSelect(3, nullptr, nullptr, kSelectWithGroup, kSelectSortAfter, kSelectTestDuplicate,
                         kSelectOptionsNone), 1u);
    ASSERT_TRUE(Selected(t, inner) && Selected(t, outer)) << "both groups should start selected";
    NoteSelectionClear(kClearKeepRange, kClearQuietly, kClearKeepEffectEdit);
    EXPECT_EQ(NoteSelectionSet->count, 0u) << "the selection was not emptied";
    EXPECT_FALSE(Selected(t, inner)) << "the inner group stayed selected";
    EXPECT_FALSE(Selected(t, outer)) << "the outer group stayed selected";
    NoteGroupsDeselectAll(7);  // a missing track: nothing to clear, nothing to crash
}

TEST_F(GroupSelectionThroughTree, AGroupsPeakLevelIsItsLoudestMembers) {
    FixtureTrack table;
    for (uint32_t k = 0; k < 5; ++k) {
        FixtureNote note;
        note.start = 0.1f * static_cast<float>(k);
        note.end = note.start + 0.05f;
        note.hasBody = k != 4;  // note 4 has no body
        table.notes.push_back(note);
    }
    const int32_t t = AddTrack(table, true);
    ASSERT_GE(t, 0);
    // Harmonic k, frame position p of a note's body (one layer per harmonic).
    const auto amplitude = [t](uint32_t note, uint32_t k, int32_t p) -> uint16_t& {
        // Returning a reference lets the test write levels into the body. With one layer per
        // harmonic the frame position alone is the index.
        return NoteAt(t, note).part.body->harmonics[k]->amplitude[p];
    };
    // A note's level is the largest sum of its harmonics at one frame, so note 0 counts 100 + 50 =
    // 150 and not the 120 at frame 4.
    amplitude(0, 0, 3) = 100;  // note 0: 100 + 50 at one frame
    amplitude(0, 1, 3) = 50;
    amplitude(0, 2, 4) = 120;  // a louder single harmonic at another frame still loses to the sum
    amplitude(1, 0, 5) = 400;
    amplitude(2, 2, 0) = 250;
    amplitude(3, 0, 0) = 9000;  // loose, must never count

    const uint32_t innerId = Group({0, 1});
    // The inner group is still selected and nests here. Note 4 has no body, so the walk over the
    // members must pass it without reading one.
    const uint32_t outerId = Group({0, 1, 2, 4});
    ClearAll(t);
    ASSERT_NE(innerId, 0u);
    ASSERT_NE(outerId, 0u);
    // The loose note's 9000 is louder than any member, so a call that measured the body passed in
    // instead of the group would show at once.
    const DLNoteData* looseBody = NoteAt(t, 3).part.body;

    struct Row {
        const char* name;
        uint32_t group;
        float expected;
    };
    // The outer group's own note 2 reaches 250, so its 400 can come only from note 1 inside the
    // nested group.
    const Row before[] = {
        {"inner group", innerId, 400.0f},
        {"outer group through its nested group", outerId, 400.0f},
    };
    for (const Row& row : before) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NoteGroupPeakLevel(looseBody, row.group, -1), row.expected) << "the group's peak is wrong";
        EXPECT_EQ(NoteGroupPeakLevel(looseBody, row.group, t), row.expected) << "the track by index disagrees";
    }

    amplitude(2, 2, 0) = 700;
    EXPECT_EQ(NoteGroupPeakLevel(nullptr, outerId, -1), 700.0f) << "the outer group's own note is the loudest now";
    EXPECT_EQ(NoteGroupPeakLevel(nullptr, innerId, -1), 400.0f) << "a note outside the inner group counted";

    NoteGroupRemoveNote(1, -1, 1);  // leaves a removed slot behind
    // With note 1 gone the inner group is left with note 0 and its 150; counting the emptied slot
    // would still give 400.
    EXPECT_EQ(NoteGroupPeakLevel(nullptr, innerId, -1), 150.0f) << "a removed member still counted";
    EXPECT_EQ(NoteGroupPeakLevel(looseBody, 0, -1), 9000.0f) << "no group should measure the body given";
}

}  // namespace
