// The document's table checks see a planted fault: for the track table, a track's note lists, the
// note-set chain and a track's note group tree, a small valid fixture passes its check, and each row
// corrupts one field, expects the check to fail, and puts the field back.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "document/notes/note_group_tree.h"
#include "document/notes/note_list.h"
#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "document/tracks/track_table.h"
#include "note_set_fixture.h"

namespace {

// One planted fault: corrupt changes one field and returns what puts it back.
struct Corruption {
    // Shown through SCOPED_TRACE, so a failure names its row.
    const char* name;
    // Two stages: the outer call plants the fault in the given track and the function it returns
    // undoes it. That function must restore whatever the row changed, since the next row starts
    // from the same tables.
    std::function<std::function<void()>(int32_t track)> corrupt;
};

// Puts a value back when called.
template <typename T>
std::function<void()> Restore(T* field) {
    // The old value is copied when Restore is called, so a row has to call it before it changes
    // the field. The closure keeps a bare pointer, so the field must still exist when the mend
    // runs.
    return [field, saved = *field] { *field = saved; };
}

class TableInvariantChecks : public NoteSetFixture {
protected:
    // Two tracks of three notes in start order; the first is current and has a group of two notes
    // inside a group of one.
    void SetUp() override {
        NoteSetFixture::SetUp();
        track = AddTrack(BodilessTrack({0.1f, 0.2f, 0.3f}), true);
        other = AddTrack(BodilessTrack({0.1f, 0.2f, 0.3f}));
        ASSERT_GE(other, 0) << "the fixture tracks could not be made";
        // Group 5 has parent 0, meaning top level, and holds group 6 and note 2; group 6 holds
        // notes 0 and 1. Group 5 names group 6 before that node is appended, so the link goes by
        // id.
        outer = AppendGroupNode(track, 5, 0, {kGroupMemberIsGroup | 6, 2});
        inner = AppendGroupNode(track, 6, 5, {0, 1});
        set = SetOf(track, {0, 2});
        // Both indexes start valid for a list of three notes: 1 names the middle note and -1 names
        // none. The rows for the note list push each of them just out of range.
        CurrentNoteIndex = 1;
        SecondNoteIndex = -1;
    }
    void TearDown() override {
        // A global, so it is cleared here to keep a later test from starting with note 1 current.
        CurrentNoteIndex = -1;
        NoteSetFixture::TearDown();
    }

    // Runs every row: the check holds before, fails with the fault, holds again once it is mended.
    void ExpectEachCaught(const Corruption* rows, size_t count, const std::function<bool()>& check) {
        // Without this first check a row could pass for the wrong reason, because a fixture that
        // is already invalid fails with or without the planted fault.
        ASSERT_TRUE(check()) << "the valid fixture failed its check";
        for (size_t k = 0; k < count; ++k) {
            SCOPED_TRACE(rows[k].name);
            std::function<void()> mend = rows[k].corrupt(track);
            // EXPECT rather than ASSERT, so that the mend below still runs after a missed fault;
            // returning here would leave the corrupted field in place for TearDown.
            EXPECT_FALSE(check()) << "the check passed a table with this fault";
            mend();
            // ASSERT, because a table that stays broken would make the remaining rows meaningless.
            ASSERT_TRUE(check()) << "mending the fault did not make the table valid again";
        }
    }

    int32_t track = -1;
    int32_t other = -1;
    NoteGroupNode* outer = nullptr;
    NoteGroupNode* inner = nullptr;
    NoteSet* set = nullptr;
};

}  // namespace

TEST_F(TableInvariantChecks, TrackTableCheckCatchesEachFault) {
    const Corruption rows[] = {
        {"more than 768 counted slots",
         [](int32_t) {
             auto mend = Restore(&DLNumTracks);
             // The limit is 768, so this counts 769 slots. The count is global, which is why the
             // row ignores its track argument.
             DLNumTracks = kMaxTracks + 1;
             return mend;
         }},
        {"more than two lists",
         [](int32_t t) {
             auto mend = Restore(&DLTracks[t].listCount);
             DLTracks[t].listCount = 3;
             return mend;
         }},
        {"count past the capacity",
         [](int32_t t) {
             auto mend = Restore(&DLTracks[t].noteLists[0].count);
             // Only the number changes and no array grows, so the check has to reject the count
             // before it relies on the notes behind it.
             DLTracks[t].noteLists[0].count = DLTracks[t].noteLists[0].capacity + 1;
             return mend;
         }},
        {"an array with no capacity",
         [](int32_t t) {
             auto mend = Restore(&DLTracks[t].noteLists[0].capacity);
             DLTracks[t].noteLists[0].capacity = 0;
             return mend;
         }},
        {"layers counted without the tables block",
         [](int32_t t) {
             auto tables = Restore(&DLTracks[t].tables);
             auto layers = Restore(&DLTracks[t].layerCount);
             // The closure holds the only saved address of the tables block while the field is
             // null; the mend puts it back along with the layer count.
             DLTracks[t].tables = nullptr;
             return [tables, layers] {
                 tables();
                 layers();
             };
         }},
        {"513 layers",
         [](int32_t t) {
             auto mend = Restore(&DLTracks[t].layerCount);
             DLTracks[t].layerCount = kMaxTrackLayers + 1;
             return mend;
         }},
        {"effects past their capacity",
         [](int32_t t) {
             auto mend = Restore(&DLTracks[t].effectCount);
             DLTracks[t].effectCount = DLTracks[t].effectCapacity + 1;
             return mend;
         }},
        {"markers counted but missing",
         [](int32_t t) {
             auto mend = Restore(&DLTracks[t].markerCount);
             DLTracks[t].markerCount = 2;
             return mend;
         }},
        {"two slots sharing one note array",
         [this](int32_t t) {
             auto notes = Restore(&DLTracks[other].noteLists[0].notes);
             // Until the mend runs, both tracks name one array and the second track's own array is
             // known only to the saved pointer.
             DLTracks[other].noteLists[0].notes = DLTracks[t].noteLists[0].notes;
             return notes;
         }},
    };
    ExpectEachCaught(rows, std::size(rows), [] { return TrackTableIsValid(); });
}

TEST_F(TableInvariantChecks, NoteListCheckCatchesEachFault) {
    const Corruption rows[] = {
        {"count past the capacity",
         [](int32_t t) {
             auto mend = Restore(&DLTracks[t].noteLists[1].count);
             DLTracks[t].noteLists[1].count = 1;  // the second list has no array
             return mend;
         }},
        {"more than 5,000,000 notes",
         [](int32_t t) {
             auto count = Restore(&DLTracks[t].noteLists[0].count);
             auto capacity = Restore(&DLTracks[t].noteLists[0].capacity);
             // The capacity is raised above the count, 5,000,002 against 5,000,001, so that the
             // row tests the note limit and not the capacity rule. The array still holds three
             // notes, so the limit must be tested before the notes are walked.
             DLTracks[t].noteLists[0].capacity = kMaxNotesPerList + 2;
             DLTracks[t].noteLists[0].count = kMaxNotesPerList + 1;
             return [count, capacity] {
                 count();
                 capacity();
             };
         }},
        {"notes out of start order",
         [](int32_t t) {
             auto mend = Restore(&DLTracks[t].noteLists[0].notes[2].placementStart);
             // The starts become 0.1, 0.2 and 0.15, so the third note now begins before the
             // second.
             DLTracks[t].noteLists[0].notes[2].placementStart = 0.15f;
             return mend;
         }},
        {"current note past the list",
         [](int32_t) {
             auto mend = Restore(&CurrentNoteIndex);
             // Three notes have the indexes 0 to 2, so 3 is the first one past the end.
             CurrentNoteIndex = 3;
             return mend;
         }},
        {"second note below -1",
         [](int32_t) {
             auto mend = Restore(&SecondNoteIndex);
             SecondNoteIndex = -2;
             return mend;
         }},
    };
    // The 0 leaves start order checked, which the out-of-order row depends on. It is not a list
    // index: the first row breaks the second list and is caught by this same call.
    ExpectEachCaught(rows, std::size(rows), [this] { return NoteListIsValid(static_cast<uint32_t>(track), 0); });
    // DLNumTracks is the first index past the table, and it must be refused even when the order
    // check is turned off.
    EXPECT_FALSE(NoteListIsValid(DLNumTracks, kNoteListOrderUnchecked)) << "a track past the table passed";
}

TEST_F(TableInvariantChecks, NoteSetChainCheckCatchesEachFault) {
    const Corruption rows[] = {
        {"the chain loops back",
         [this](int32_t) {
             auto mend = Restore(&set->next);
             // The chain now returns to the selection and never reaches a null link, so a check
             // that merely followed next until null would not finish.
             set->next = NoteSelectionSet;
             return mend;
         }},
        {"two sets with one id",
         [this](int32_t) {
             auto mend = Restore(&set->id);
             set->id = NoteSelectionSet->id;
             return mend;
         }},
        {"the id that names no set",
         [this](int32_t) {
             auto mend = Restore(&set->id);
             set->id = kNoteSetNoId;
             return mend;
         }},
        {"count past the capacity",
         [this](int32_t) {
             auto mend = Restore(&set->count);
             set->count = set->capacity + 1;
             return mend;
         }},
        {"entries without an array",
         [this](int32_t) {
             auto mend = Restore(&set->indexes);
             // The set still counts its two entries, notes 0 and 2, while the array pointer is
             // gone.
             set->indexes = nullptr;
             return mend;
         }},
        {"a track below -2",
         [this](int32_t) {
             auto mend = Restore(&set->track);
             // -2 is the lowest track value the check accepts, so -3 is the nearest bad one.
             set->track = -3;
             return mend;
         }},
        {"the selected range linked",
         [this](int32_t) {
             auto mend = Restore(&set->next);
             // The selected range is a set that lives outside the chain, so reaching it through a
             // next link is itself the fault.
             set->next = NoteRangeSet;
             return mend;
         }},
    };
    ExpectEachCaught(rows, std::size(rows), [] { return NoteSetChainIsValid(); });
}

TEST_F(TableInvariantChecks, NoteGroupTreeCheckCatchesEachFault) {
    const Corruption rows[] = {
        {"the list loops back",
         [this](int32_t t) {
             auto mend = Restore(&inner->next);
             // The nodes were appended as 5 then 6, so the last node now points back to the head
             // and the list has no end.
             inner->next = DLTracks[t].groupHead;
             return mend;
         }},
        {"id 0",
         [this](int32_t) {
             auto mend = Restore(&inner->id);
             // A parent id of 0 means no enclosing group, so a group with id 0 could not be named
             // as a parent.
             inner->id = 0;
             return mend;
         }},
        {"two groups with one id",
         [this](int32_t) {
             auto mend = Restore(&inner->id);
             inner->id = outer->id;
             return mend;
         }},
        {"members counted without an array",
         [this](int32_t) {
             auto mend = Restore(&inner->members);
             inner->members = nullptr;
             return mend;
         }},
        {"a parent that is not in the list",
         [this](int32_t) {
             auto mend = Restore(&inner->parentId);
             inner->parentId = 99;
             return mend;
         }},
        {"two groups enclosing each other",
         [this](int32_t) {
             auto mend = Restore(&outer->parentId);
             // Group 5 now sits in 6 and 6 in 5, so climbing by parent id never arrives at 0. Both
             // ids exist in the list, so looking each parent up is not enough to notice it.
             outer->parentId = inner->id;
             return mend;
         }},
        {"a group enclosing itself",
         [this](int32_t) {
             auto mend = Restore(&inner->parentId);
             inner->parentId = inner->id;
             return mend;
         }},
        {"a cached parent of another id",
         [this](int32_t) {
             auto mend = Restore(&inner->parent);
             // The parent id stays 5 while the cached pointer leads to the node with id 6; the two
             // must agree.
             inner->parent = inner;
             return mend;
         }},
    };
    ExpectEachCaught(rows, std::size(rows), [this] { return NoteGroupTreeIsValid(&DLTracks[track]); });
}
