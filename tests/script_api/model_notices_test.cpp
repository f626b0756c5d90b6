// The model's notices reaching live script objects the way the product sends them: note indexes shifted,
// swapped and re-sorted by the document's note bookkeeping, an undo restore's records, bars inserted,
// removed and moved, and frames of a note inserted or its body replaced under live Slice objects.
#include "script_fixture.h"

#include <vector>

#include "document/selection/edit_lock.h"
#include "document/notes/note_index_upkeep.h"
#include "document/notes/slice_editing.h"
#include "document/notes/note_visibility.h"
#include "document/script_index_notices.h"
#include "script_api/script_note_invalidation.h"
#include "script_api/script_object_records.h"
#include "script_api/script_slice_edits.h"
#include "script_api/script_slice_notices.h"
#include "script_api/undo_script_notices.h"
#include "document/notes/undo_note_map.h"

namespace {

using ModelNotices = ScriptApiFixture;

// Reads the index field straight from each NoteObject, because a script-level access on a deleted
// note raises instead of giving a number. PyList_GetItem lends its reference, so there is nothing
// to release here.
std::vector<int32_t> NoteIndexes(PyObject* list) {
    std::vector<int32_t> indexes;
    for (Py_ssize_t i = 0; i < PyList_Size(list); ++i) {
        indexes.push_back(reinterpret_cast<NoteObject*>(PyList_GetItem(list, i))->index);
    }
    return indexes;
}

// A note with two live objects shows up twice, since the registry holds one entry per object. The
// expected lists below are written in ascending order, so they also depend on the registry
// iterating by key.
std::vector<int32_t> Keys(const ScriptRegistry* registry) {
    std::vector<int32_t> keys;
    for (const auto& entry : *registry) keys.push_back(entry.first);
    return keys;
}

constexpr int32_t kNone = kScriptNoneIndex;

TEST_F(ModelNotices, NotesRemovedAndInsertedByTheModelRenumberLiveNotes) {
    Run("n = [quendal.Note(fep, i) for i in (2, 3, 4, 7)]");
    // Notes 3 and 4 removed: the bookkeeping is told that indexes from 5 on drop by two.
    NoteIndexesShift(track_, 5, -2);
    EXPECT_EQ(NoteIndexes(Global("n")), (std::vector<int32_t>{2, kNone, kNone, 5}))
        << "notes 3 and 4 must report deleted and note 7 become note 5";
    // Deleted notes leave the registry altogether, so later notices cannot reach their objects,
    // while note 7's entry is filed again under 5.
    EXPECT_EQ(Keys(reinterpret_cast<FepObject*>(Global("fep"))->notes), (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(Raised("n[1].__eq__(n[0])").second, "Note not found - has it been deleted?");

    // Two notes inserted at 3: note 2 stays, note 5 becomes 7.
    NoteIndexesShift(track_, 3, 2);
    EXPECT_EQ(NoteIndexes(Global("n")), (std::vector<int32_t>{2, kNone, kNone, 7}));
}

TEST_F(ModelNotices, SwappedAndResortedNotesKeepTheirObjects) {
    // twin is a second object for the same note as a, so the swap has to renumber both entries
    // filed under 1.
    Run("a = quendal.Note(fep, 1)\nb = quendal.Note(fep, 6)\nc = quendal.Note(fep, 3)\ntwin = quendal.Note(fep, 1)");
    NoteSwapIndexes(track_, 1, 6);
    EXPECT_EQ(reinterpret_cast<NoteObject*>(Global("a"))->index, 6);
    EXPECT_EQ(reinterpret_cast<NoteObject*>(Global("twin"))->index, 6) << "every object of a note follows a swap";
    EXPECT_EQ(reinterpret_cast<NoteObject*>(Global("b"))->index, 1);
    EXPECT_EQ(reinterpret_cast<NoteObject*>(Global("c"))->index, 3) << "a third note must stay where it is";

    // A re-sort that reverses the eight notes: the registry is rebuilt, so a later shift finds them.
    const std::vector<uint32_t> reversed = {7, 6, 5, 4, 3, 2, 1, 0};
    // Under this map old index i goes to 7 - i: the swap left a at 6, which becomes 1, b goes from
    // 1 to 6 and c from 3 to 4. A reversal is its own inverse, so the expected values are the same
    // whichever way the map is read.
    NoteIndexesRemap(track_, reversed.data(), -1, -1);
    EXPECT_EQ(reinterpret_cast<NoteObject*>(Global("a"))->index, 1);
    EXPECT_EQ(reinterpret_cast<NoteObject*>(Global("b"))->index, 6);
    EXPECT_EQ(reinterpret_cast<NoteObject*>(Global("c"))->index, 4);
    // Key 1 appears twice because a and twin are both filed under it.
    EXPECT_EQ(Keys(reinterpret_cast<FepObject*>(Global("fep"))->notes), (std::vector<int32_t>{1, 1, 4, 6}))
        << "the rebuilt registry must file each note under its new index";
    // Only a registry keyed by the new indexes moves c here: its new index 4 is at or past 2, so
    // it becomes 5.
    NoteIndexesShift(track_, 2, 1);
    EXPECT_EQ(reinterpret_cast<NoteObject*>(Global("c"))->index, 5) << "a shift after the re-sort must reach the note";
}

TEST_F(ModelNotices, AnUndoRestoreMovesGoneAndRefreshedNotes) {
    Run("kept = quendal.Note(fep, 0)\ngone = quendal.Note(fep, 1)\nfresh = quendal.Note(fep, 2)\n"
        "s = quendal.Slice(fresh, 4)\nr = quendal.SliceRange(fresh, 2, 5)\n"
        "other = quendal.Slice(kept, 4)\n");
    std::vector<UndoNoteMapEntry> map(kNotes);
    // An identity map to begin with, so notes not altered below keep their index and body. Note 3
    // still maps to 3 after note 0 is sent there too, but no script object stands for note 3 in
    // this test.
    for (uint32_t i = 0; i < kNotes; ++i) map[i] = {i, 0, 0};
    map[0].newIndex = 3;
    // The largest 32-bit signed value in newIndex marks a note that has no place in the restored
    // list; its objects end at kNone.
    map[1].newIndex = 0x7fffffff;
    // The index stays 2 but the body counts as replaced, which is what deletes slice s and empties
    // range r while fresh itself remains valid.
    map[2].changed = 1;
    ScriptFepNotesRestored(fepId_, map.data(), static_cast<uint32_t>(map.size()));
    EXPECT_EQ(reinterpret_cast<NoteObject*>(Global("kept"))->index, 3);
    EXPECT_EQ(reinterpret_cast<NoteObject*>(Global("gone"))->index, kNone) << "a note the restore dropped is deleted";
    EXPECT_EQ(Repr("bool(fresh), (r.first, r.last)"), "(True, (0, -1))")
        << "a replaced body empties the note's ranges; the note stays";
    EXPECT_EQ(reinterpret_cast<SliceObject*>(Global("s"))->index, kNone) << "a replaced body's slices are deleted";
    // This slice belongs to kept, whose note moved from 0 to 3. Renumbering a note must leave the
    // frame numbers of its slices alone.
    EXPECT_EQ(reinterpret_cast<SliceObject*>(Global("other"))->index, 4) << "slices of unchanged notes stay";
}

TEST_F(ModelNotices, BarNoticesMoveBarsAndRangesButCallsForOtherFepsDoNothing) {
    Run("b = [quendal.Bar(fep, i) for i in range(5)]\nr = quendal.BarRange(fep, 1, 3)");
    SetBarLines(track_, {1, 2, 3, 4, 5, 6, 7});
    // Inserting two bars at 0 pushes up every bar, so b now denotes bars 2 to 6.
    ScriptShiftBarIndices(fepId_, 0, 2);
    auto barIndex = [this](int i) { return reinterpret_cast<BarObject*>(PyList_GetItem(Global("b"), i))->index; };
    EXPECT_EQ(barIndex(1), 3) << "bar 1 must denote bar 3 after two bars were inserted at 0";
    // Scripts read a range's ends counted from one, while the C index fields count from zero: 1 to
    // 3 became 3 to 5 and reads as 4 and 6.
    EXPECT_EQ(Repr("r.first, r.last"), "(4, 6)");

    // Here the position is the first bar removed, unlike the note shift, which is given the first
    // survivor. Bars 2 and 3 go, and those from 4 on drop by two, so b[4] falls from 6 to 4.
    ScriptShiftBarIndices(fepId_, 2, -2);
    EXPECT_EQ(barIndex(0), kNone) << "the bar removed at 2 must report deleted";
    EXPECT_EQ(barIndex(4), 4);

    // After the removal b[2], b[3] and b[4] stand at 2, 3 and 4. Moving one bar from 2 to 4 sends
    // b[2] to 4 and pulls the other two back to 2 and 3.
    ScriptFepBarsMoved(fepId_, 2, 4, 1);
    EXPECT_EQ(barIndex(2), 4) << "the moved bar goes to 4";
    EXPECT_EQ(barIndex(3), 2) << "the bars it passed move back one";
    EXPECT_EQ(barIndex(4), 3);

    // This id has no live Fep object, so both notices must end at the lookup without touching the
    // objects of the fixture's Fep, although its bar 4 lies in the shifted span.
    ScriptShiftBarIndices(fepId_ + 1000, 0, 5);
    ScriptFepNotesShifted(fepId_ + 1000, 0, 5);
    EXPECT_EQ(barIndex(2), 4) << "a notice for a Fep without live objects must change nothing";
}

TEST_F(ModelNotices, NoteNoticesWaitWhileFepping) {
    Run("n = quendal.Note(fep, 4)");
    // The flag is global to the process, so it is cleared again before the test ends; left set, it
    // would silence note notices in later tests as well.
    FeppingInProgress = true;
    NoteIndexesShift(track_, 0, 1);
    ScriptFepNotesSwapped(fepId_, 4, 5);
    FeppingInProgress = false;
    EXPECT_EQ(reinterpret_cast<NoteObject*>(Global("n"))->index, 4)
        << "notes shifted while a track is being fepped must not move script objects";
}

TEST_F(ModelNotices, FramesInsertedAndRemovedUnderLiveSlices) {
    Run("note = quendal.Note(fep, 2)\ns = [quendal.Slice(note, i) for i in (1, 5, 9)]\n"
        "r = quendal.SliceRange(note, 4, 8)\nelsewhere = quendal.Slice(quendal.Note(fep, 3), 9)\n");
    auto sliceIndex = [this](int i) { return reinterpret_cast<SliceObject*>(PyList_GetItem(Global("s"), i))->index; };
    // Frames from 3 on move up by two, so slices 5 and 9 become 7 and 11 while slice 1 stays. The
    // range 4 to 8 becomes 6 to 10 and reads as 7 and 11, counted from one.
    NoteShiftFrames(fepId_, 2, 3, 2);
    EXPECT_EQ((std::vector<int32_t>{sliceIndex(0), sliceIndex(1), sliceIndex(2)}), (std::vector<int32_t>{1, 7, 11}));
    EXPECT_EQ(Repr("r.first, r.last"), "(7, 11)") << "the range must follow frames inserted before it";
    // Position 6 is the first frame removed, so frames 6 and 7 go. The slice at 7 is deleted and
    // the one at 11 drops to 9.
    NoteShiftFrames(fepId_, 2, 6, -2);
    EXPECT_EQ((std::vector<int32_t>{sliceIndex(0), sliceIndex(1), sliceIndex(2)}), (std::vector<int32_t>{1, kNone, 9}))
        << "the slice on a removed frame reports deleted and later slices move back";
    EXPECT_EQ(reinterpret_cast<SliceObject*>(Global("elsewhere"))->index, 9) << "slices of other notes stay";

    // One frame travels from 9 to 0. Frames 0 to 8 each make room by one step, which is why the
    // slice at 1 ends at 2.
    NoteMoveFrames(fepId_, 2, 9, 0, 1);
    EXPECT_EQ(sliceIndex(2), 0) << "a moved frame takes its slice along";
    EXPECT_EQ(sliceIndex(0), 2);

    ScriptInvalidateNoteObjects(fepId_, 2);
    // An empty range is expressed as first 0 and last -1, so it reads without raising, unlike a
    // deleted object.
    EXPECT_EQ(Repr("bool(note), (r.first, r.last)"), "(True, (0, -1))")
        << "a replaced body leaves the note valid but its ranges empty";
    EXPECT_EQ((std::vector<int32_t>{sliceIndex(0), sliceIndex(1), sliceIndex(2)}),
              (std::vector<int32_t>{kNone, kNone, kNone}))
        << "a replaced body's slices are deleted";
}

TEST_F(ModelNotices, TheModelsSliceEditsReachLiveSlices) {
    Run("note = quendal.Note(fep, 4)\nbefore = quendal.Slice(note, 2)\nafter = quendal.Slice(note, 12)\n");
    {
        // Each model edit runs under its own guard, and the braces release it before the script
        // objects are read.
        EditLockGuard lock;
        // The insertion point is 5, so slice 12 becomes 15 and slice 2 is untouched.
        NoteInsertSlices(&NoteAt(track_, 4), 5, 3, false, track_, static_cast<int32_t>(fepId_), 4);
    }
    EXPECT_EQ(reinterpret_cast<SliceObject*>(Global("after"))->index, 15) << "three slices inserted before slice 12";
    EXPECT_EQ(reinterpret_cast<SliceObject*>(Global("before"))->index, 2);
    {
        EditLockGuard lock;
        // Frames 1 and 2 are removed. That takes the slice at 2 with them and brings the other
        // from 15 down to 13.
        SliceDeleteRange(&NoteAt(track_, 4), 1, 2, false, track_, static_cast<int32_t>(fepId_), 4);
    }
    EXPECT_EQ(reinterpret_cast<SliceObject*>(Global("before"))->index, kNone) << "the slice of a deleted frame";
    EXPECT_EQ(reinterpret_cast<SliceObject*>(Global("after"))->index, 13);
    // The fixture body starts with 20 frames; three were inserted and two deleted, which leaves
    // 21.
    EXPECT_EQ(Repr("note.number_of_slices"), "21");
}

}  // namespace
