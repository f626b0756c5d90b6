// Changing the selection: selecting a note twice, notes on hidden or script-locked layers, growth of a
// full selection, toggling the last note off, select-all with its percussion filter, the whole-range
// selection, deselecting, and the sort that holds still while a selection rectangle is dragged.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/notes/note_group_selection.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_layer_lock.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "document/selection/selection_queries.h"
#include "document/selection/selection_view_state.h"
#include "editor/drag/press_state.h"
#include "editor/notes/note_waveform_editor.h"
#include "gui/gui_panels.h"
#include "note_set_fixture.h"
#include "platform/fixture_key_state.h"
#include "platform/key_codes.h"
#include "support/scoped_hook.h"

namespace {


// Builds small note tables and drives the selection functions over them, checking the global
// NoteSelectionSet after the steps. A selection lives in several places that have to agree: the
// list of note indices, the start and end of the extent, and the kNoteSelectedMark bit in the
// notes' flags. NoteSelect adds a note after its duplicate, visibility and lock tests, and
// NoteDeselect, toggling and clearing take notes away. Sorting and deselecting also decide which
// note the waveform editor shows, and SelectionCoversAll records select-all and the whole range.
FixtureNote Pitched(float start, float end) {
    FixtureNote note;
    note.start = start;
    note.end = end;
    return note;
}

// Differs from a pitched note in the percussion flag alone, which is what the select-all filter
// looks at.
FixtureNote Drum(float start, float end) {
    FixtureNote note = Pitched(start, end);
    note.percussion = true;
    return note;
}

}  // namespace

using SelectionEditing = NoteSetFixture;

TEST_F(SelectionEditing, SelectingTwiceKeepsOneEntry) {
    ASSERT_GE(AddTrack(BodilessTrack({0.5f, 1.0f, 1.5f})), 0);
    // With null for both accumulators, NoteSelect writes the extent into the selection itself,
    // which is why start and end can be checked right after the call.
    EXPECT_EQ(NoteSelect(1, nullptr, nullptr, kSelectNoteAlone, kSelectSortAfter, kSelectTestDuplicate,
                         kSelectOptionsNone), 1u) << "selecting a visible note failed";
    EXPECT_EQ(NoteSelect(1, nullptr, nullptr, kSelectNoteAlone, kSelectSortAfter, kSelectTestDuplicate,
                         kSelectOptionsNone), 0u) << "selecting a note twice succeeded";
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{1})) << "a second select added an entry";
    EXPECT_EQ(NoteSelectionSet->start, 1.0f) << "the extent does not start at the selected note";
    // BodilessTrack's notes last 0.05 s, so the note starting at 1.0 ends at 1.05.
    EXPECT_EQ(NoteSelectionSet->end, 1.05f) << "the extent does not end at the selected note";
    EXPECT_NE(NoteAt(0, 1).flags & kNoteSelectedMark, 0u) << "the selected note carries no selection mark";

    // By the selection mark instead of a search: a marked note is refused even though the list lacks it.
    NoteAt(0, 2).flags |= kNoteSelectedMark;
    // The last argument, 1, switches the duplicate test from searching the list to reading the
    // note's mark. It saves the search but relies on the marks matching the list, and here they
    // were made to disagree.
    EXPECT_EQ(NoteSelect(2, nullptr, nullptr, kSelectNoteAlone, kSelectSortAfter, kSelectTestDuplicate, 1), 0u)
        << "a marked note was selected again";
    // Without that option the list decides, so the stray mark does not stop the note from being
    // added.
    EXPECT_EQ(NoteSelect(2, nullptr, nullptr, kSelectNoteAlone, kSelectSortAfter, kSelectTestDuplicate,
                         kSelectOptionsNone), 1u) << "the search found an unselected note";

    // Three notes take indices 0 to 2, so 3 is the first index past them.
    EXPECT_EQ(NoteSelect(3, nullptr, nullptr, kSelectNoteAlone, kSelectSortAfter, kSelectTestDuplicate,
                         kSelectOptionsNone), 0u) << "an index past the notes was selected";
    EXPECT_EQ(NoteSelectionSet->count, 2u);
}

TEST_F(SelectionEditing, SelectionRefusesHiddenNotesUnlessToldToSkipTheTest) {
    FixtureTrack table = BodilessTrack({0.5f, 1.0f});
    table.notes[0].flags = kNoteHidden;
    table.layers = {FixtureLayer{0, kLayerHidden}};
    ASSERT_GE(AddTrack(table), 0);
    // Note 1 does not carry kNoteHidden itself, so this refusal can come only from its hidden
    // layer.
    EXPECT_EQ(NoteSelect(1, nullptr, nullptr, kSelectNoteAlone, kSelectKeepOrder, kSelectTestDuplicate,
                         kSelectOptionsNone), 0u) << "a note on a hidden layer was selected";
    // The same call passes with kSelectSkipVisibility, which shows that the visibility test alone
    // stood in the way.
    EXPECT_EQ(NoteSelect(1, nullptr, nullptr, kSelectNoteAlone, kSelectKeepOrder, kSelectTestDuplicate,
                         kSelectSkipVisibility), 1u)
        << "skipping the visibility test did not select the note";

    // The hidden flag alone does not stop a selection: collapsed groups' notes stay selectable.
    DLTracks[0].tables->layers[0].flags = 0;
    // Note 0 still carries kNoteHidden, but its layer is visible again. The visibility test
    // therefore goes by the layer, not by the note's own flag.
    EXPECT_EQ(NoteSelect(0, nullptr, nullptr, kSelectNoteAlone, kSelectKeepOrder, kSelectTestDuplicate,
                         kSelectOptionsNone), 1u) << "a note hidden by its group was refused";
}

TEST_F(SelectionEditing, SelectionRefusesNotesOnLayersAScriptLocked) {
    ASSERT_GE(AddTrack(BodilessTrack({0.5f, 1.0f})), 0);
    // The hook below captures nothing, so the note it compares against has to be static to be
    // reachable from inside it.
    static const DLNote* lockedNote = nullptr;
    lockedNote = &NoteAt(0, 1);
    ScopedHook<NoteLayerLockHook> locks(SetNoteLayerLockHook, [](const DLNote* note, int32_t, int32_t) {
        return note == lockedNote;
    });
    EXPECT_EQ(NoteSelect(1, nullptr, nullptr, kSelectNoteAlone, kSelectKeepOrder, kSelectTestDuplicate,
                         kSelectOptionsNone), 0u) << "a note on a layer a script locked was selected";
    // The hook answers for single notes: note 0 shares the track with the locked note and must
    // still be selectable.
    EXPECT_EQ(NoteSelect(0, nullptr, nullptr, kSelectNoteAlone, kSelectKeepOrder, kSelectTestDuplicate,
                         kSelectOptionsNone), 1u) << "a note on an unlocked layer was refused";
    // One option covers both refusals, the hidden layer and the script's lock, so a caller that
    // passes it to reach hidden notes reaches locked ones too.
    EXPECT_EQ(NoteSelect(1, nullptr, nullptr, kSelectNoteAlone, kSelectKeepOrder, kSelectTestDuplicate,
                         kSelectSkipVisibility), 1u)
        << "skipping the visibility test did not pass over the script's lock";
}

TEST_F(SelectionEditing, FullSelectionGrowsByOneStep) {
    ASSERT_GE(AddTrack(BodilessTrack({0.1f, 0.2f, 0.3f, 0.4f})), 0);
    NoteSet* three = SetOf(-1, {0, 1, 2});
    ASSERT_NE(three, nullptr);
    // Assigning a set of three sizes the selection to exactly three entries, so the next select
    // finds count equal to capacity and has to grow first.
    ASSERT_EQ(NoteSetAssign(&NoteSelectionSet, three, true, false), 1u);
    ASSERT_EQ(NoteSelectionSet->capacity, 3u) << "the selection was not sized to its three entries";

    EXPECT_EQ(NoteSelect(3, nullptr, nullptr, kSelectNoteAlone, kSelectSortAfter, kSelectTestDuplicate,
                         kSelectOptionsNone), 1u) << "selecting into a full selection failed";
    // Growth adds a fixed step instead of doubling: 3 + 1024 = 1027. The entries already listed
    // must be carried over.
    EXPECT_EQ(NoteSelectionSet->capacity, 3u + kNoteSetGrowth) << "a full selection did not grow by 1024";
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{0, 1, 2, 3})) << "growth lost entries";
}

TEST_F(SelectionEditing, AccumulatorsCollectTheExtentForTheCaller) {
    ASSERT_GE(AddTrack(BodilessTrack({2.0f, 1.0f, 3.0f})), 0);
    // A negative value stands for an accumulator that is still unset. The first note has to
    // replace it outright, since a plain minimum with -1 would keep -1 as the start for good.
    float start = -1.0f;
    float end = -1.0f;
    EXPECT_EQ(NoteSelect(0, &start, &end, kSelectNoteAlone, kSelectKeepOrder, kSelectTestDuplicate,
                         kSelectOptionsNone), 1u);
    EXPECT_EQ(NoteSelect(1, &start, &end, kSelectNoteAlone, kSelectKeepOrder, kSelectTestDuplicate,
                         kSelectOptionsNone), 1u);
    // Note 0 gives 2.0 to 2.05 and note 1 gives 1.0 to 1.05, so the start drops to 1.0 while the
    // end keeps 2.05.
    EXPECT_EQ(start, 1.0f) << "the start accumulator did not take the earlier note";
    EXPECT_EQ(end, 2.05f) << "the end accumulator did not take the later end";
    // A caller that passes accumulators takes over the extent: the selection's own end stays at
    // its unset -1 until someone stores the collected values.
    EXPECT_EQ(NoteSelectionSet->end, -1.0f) << "the extent changed although the caller accumulates";

    EXPECT_EQ(NoteSelect(2, nullptr, nullptr, kSelectNoteAlone, kSelectSortAfter, kSelectTestDuplicate,
                         kSelectOptionsNone), 1u);
    // The unset extent takes the span of the note now being added and not the union of the three,
    // so the two notes selected through accumulators are missing from it.
    EXPECT_EQ(NoteSelectionSet->start, 3.0f) << "an unset extent did not take the note's span";
    // Entries are ordered by note index, not by time: sorted by start, these notes would come out
    // as 1, 0, 2.
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{0, 1, 2}));
}

TEST_F(SelectionEditing, TogglingTheLastNoteCollapsesTheExtent) {
    ASSERT_GE(AddTrack(BodilessTrack({0.5f, 1.0f})), 0);
    EXPECT_EQ(NoteToggleSelect(1), 1u) << "toggling an unselected note did not select it";
    EXPECT_EQ(NoteSelectionSet->start, 1.0f);
    EXPECT_EQ(NoteSelectionSet->end, 1.05f);
    // Selecting the note may already have set both values, so they are cleared to make sure the
    // checks below see what the deselect did.
    SelectionChanged = false;
    PanelRebuild.soundFamily = 0;

    EXPECT_EQ(NoteToggleSelect(1), 1u) << "toggling the selected note did not deselect it";
    EXPECT_EQ(NoteSelectionSet->count, 0u) << "the toggled note stayed selected";
    // An emptied selection keeps a position but no length, so code that reads the extent finds an
    // empty span instead of the old note's.
    EXPECT_EQ(NoteSelectionSet->end, NoteSelectionSet->start) << "deselecting the last note left an extent";
    EXPECT_TRUE(SelectionChanged) << "deselecting did not report a changed selection";
    EXPECT_NE(PanelRebuild.soundFamily.load(), 0) << "an interactive deselect did not refresh the palette";

    // Note 0 exists but is not selected, and 5 lies past the two notes; both calls must return 0
    // without changing anything.
    EXPECT_EQ(NoteDeselect(0, false, false), 0u) << "deselecting an unselected note reported success";
    EXPECT_EQ(NoteDeselect(5, false, false), 0u) << "deselecting past the notes reported success";
}

TEST_F(SelectionEditing, SelectAllFiltersByPercussion) {
    FixtureTrack table;
    table.layers = {FixtureLayer{0, 0}, FixtureLayer{3, kLayerHidden}};
    // This drum sits at index 4 on hidden layer 3, so it must be missing even from the rows that
    // ask for percussion.
    FixtureNote hiddenDrum = Drum(0.6f, 0.7f);
    hiddenDrum.layerId = 3;
    table.notes = {Pitched(0.1f, 0.2f), Drum(0.2f, 0.3f), Pitched(0.3f, 0.4f), Drum(0.4f, 0.5f), hiddenDrum};
    ASSERT_GE(AddTrack(table), 0);

    struct FilterRow {
        const char* name;
        bool filter;
        bool percussion;
        std::vector<uint32_t> expected;
    };
    // The last row pins an easy mistake: asking for percussion filters even when the filter
    // argument is false, so false, true gives the same notes as true, true.
    const FilterRow rows[] = {
        {"every visible note", false, false, {0, 1, 2, 3}},
        {"percussion only", true, true, {1, 3}},
        {"pitched only", true, false, {0, 2}},
        {"a percussion argument alone filters", false, true, {1, 3}},
    };
    for (const FilterRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Nothing is cleared between rows, so select-all has to replace the earlier selection; if
        // it added to it, the second row would still hold 0 and 2.
        NoteSelectAll(row.filter, row.percussion);
        EXPECT_EQ(Entries(NoteSelectionSet), row.expected) << "select-all took the wrong notes";
        // The mark is set for filtered rows too, so it does not prove that every note is in the
        // list.
        EXPECT_TRUE(SelectionCoversAll) << "select-all did not mark the selection as covering all";
    }
    NoteSelectionClear(kClearCollapseRange, kClearRefresh, kClearEndEffectEdit);
    EXPECT_EQ(NoteSelectionSet->count, 0u) << "clearing left notes selected";
    EXPECT_FALSE(SelectionCoversAll) << "clearing kept the covers-all mark";
}

TEST_F(SelectionEditing, WholeRangeHasNoNotesAndTheWholeExtent) {
    ASSERT_GE(AddTrack(BodilessTrack({0.5f, 1.0f})), 0);
    // Starts from one selected note, so that the empty list checked below shows the whole-range
    // call removed it.
    ASSERT_EQ(NoteSelect(0, nullptr, nullptr, kSelectNoteAlone, kSelectSortAfter, kSelectTestDuplicate,
                         kSelectOptionsNone), 1u);
    ViewRangeSelectionFlag = true;
    NoteSelectWholeRange();
    // A count of 0 does not mean that nothing is selected here: the extent from 0 to
    // kWholeRangeEnd and SelectionCoversAll carry the selection instead.
    EXPECT_EQ(NoteSelectionSet->count, 0u) << "the whole-range selection lists notes";
    EXPECT_EQ(NoteSelectionSet->start, 0.0f) << "the whole range does not start at 0";
    EXPECT_EQ(NoteSelectionSet->end, kWholeRangeEnd) << "the whole range does not end at 999999 s";
    EXPECT_TRUE(SelectionCoversAll);
    EXPECT_FALSE(ViewRangeSelectionFlag) << "the collapsing clear kept the view's range flag";

    ResetTable();
    // With the table reset there is no current track, and 5.0 is a start that the whole-range call
    // would overwrite with 0 if it went ahead.
    NoteSelectionSet->start = 5.0f;
    NoteSelectWholeRange();
    EXPECT_EQ(NoteSelectionSet->start, 5.0f) << "the whole range was selected without a current track";
}

TEST_F(SelectionEditing, SortHoldsStillWhileARectangleIsDragged) {
    // Notes with bodies, so that the waveform editor can show one.
    FixtureTrack table;
    for (float start : {0.1f, 0.2f, 0.3f, 0.4f}) table.notes.push_back(FixtureNote{start, start + 0.05f});
    ASSERT_GE(AddTrack(table), 0);
    // kSelectKeepOrder leaves the entries in the order they were added, 3, 1, 2, which gives the
    // later sort something to do.
    for (uint32_t note : {3u, 1u, 2u}) {
        ASSERT_EQ(NoteSelect(note, nullptr, nullptr, kSelectNoteAlone, kSelectKeepOrder, kSelectTestDuplicate,
                             kSelectOptionsNone), 1u);
    }
    EditMode = kEditModeWaveform;
    // Note 0 is never selected in this test, so the editor has to let go of it as soon as it
    // follows the selection.
    ShowNoteWaveform(&NoteAt(0, 0), false);
    ASSERT_EQ(WaveEditorNote, 0) << "the waveform editor cannot show a fixture note";

    RubberBandActive = 1;
    // During the drag the call skips the reordering but still updates the waveform editor, which
    // shows no note, -1, unless exactly one is selected.
    NoteSelectionSort(0, true);
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{3, 1, 2})) << "the selection was sorted during a drag";
    EXPECT_EQ(WaveEditorNote, -1) << "the waveform editor shows a note while three are selected";

    RubberBandActive = 0;
    NoteSelectionSort(0, true);
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{1, 2, 3})) << "the selection was not sorted";

    // Taking 1 and 3 out leaves note 2 alone, and NoteDeselect itself has to bring the editor back
    // to it, without a separate sort call.
    ASSERT_EQ(NoteDeselect(1, false, false), 1u);
    ASSERT_EQ(NoteDeselect(3, false, false), 1u);
    EXPECT_EQ(WaveEditorNote, 2) << "the waveform editor does not show the one selected note";
    ShowNoteWaveform(nullptr, false);
}

TEST_F(SelectionEditing, MarkAllMirrorsTheSelection) {
    ASSERT_GE(AddTrack(BodilessTrack({0.1f, 0.2f, 0.3f})), 0);
    NoteAt(0, 0).flags |= kNoteSelectedMark;
    ASSERT_EQ(NoteSelect(2, nullptr, nullptr, kSelectNoteAlone, kSelectKeepOrder, kSelectTestDuplicate,
                         kSelectOptionsNone), 1u);
    // The marks are now wrong both ways: note 0 is marked but not listed, note 2 is listed but not
    // marked. The list is the authority, so marking has to clear stale bits as well as set missing
    // ones.
    NoteAt(0, 2).flags &= ~kNoteSelectedMark;
    NoteSelectionMarkAll();
    EXPECT_EQ(NoteAt(0, 0).flags & kNoteSelectedMark, 0u) << "a stale selection mark survived";
    EXPECT_NE(NoteAt(0, 2).flags & kNoteSelectedMark, 0u) << "a selected note was left unmarked";
}

TEST_F(SelectionEditing, OptionKeyKeepsTheGroupOfADeselectedNote) {
    ASSERT_GE(AddTrack(BodilessTrack({0.1f, 0.2f})), 0);
    // The group and its notes refer to each other, so the node lists notes 0 and 1 and both notes
    // store the group's id 1.
    NoteGroupNode* group = AppendGroupNode(0, 1, 0, {0, 1});
    NoteAt(0, 0).groupId = 1;
    NoteAt(0, 1).groupId = 1;
    FixtureKeyState keys;
    struct KeyRow {
        const char* name;
        bool interactive;
        bool optionHeld;
        bool groupDeselected;
    };
    // The group loses its selection in one case: an interactive deselect without Option. A
    // deselect from code leaves the group alone whatever the keys say.
    const KeyRow rows[] = {
        {"interactive, Option up", true, false, true},
        {"interactive, Option held", true, true, false},
        {"not interactive", false, false, false},
    };
    for (const KeyRow& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.optionHeld) {
            keys.Hold({kVirtualKeyOption});
        } else {
            // Held keys carry over from row to row, so the last row has to release the Option key
            // that the row before it pressed.
            keys.Hold({});
        }
        // The previous row deselected note 1, and the first row also cleared the group's flag, so
        // both are set again before the next deselect.
        ASSERT_EQ(NoteSelect(1, nullptr, nullptr, kSelectNoteAlone, kSelectSortAfter, kSelectTestDuplicate,
                             kSelectOptionsNone), 1u);
        group->flags |= kGroupSelected;
        EXPECT_EQ(NoteDeselect(1, row.interactive, false), 1u) << "the selected note was not deselected";
        EXPECT_EQ((group->flags & kGroupSelected) == 0, row.groupDeselected)
            << "the note's group was handled wrongly for the Option key";
    }
}
