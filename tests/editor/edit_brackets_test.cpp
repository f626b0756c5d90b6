// The edit brackets around note edits: when an opening call refuses, which notes its undo step saves,
// the cut at the time-selection edges, progress, the note image refresh, nesting and the Undo key. The document is
// the undo store's small song (a current track with a FepList entry and an undo folder); the note
// image cache is watched through its clear hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/selection/bulk_edit_state.h"
#include "document/selection/edit_lock.h"
#include "editor/edit_brackets.h"
#include "scripting/events/editor_key_offer.h"
#include "support/note_image_stand_ins.h"
#include "editor/notes/selection_edge_split.h"
#include "document/progress_overlay.h"
#include "platform/timed_status.h"
#include "storage/undo_fixture.h"

namespace {

// Opens and closes edit brackets over small hand-built songs and reads back what they leave in
// shared globals: the note list, the selection set, the undo history, the edit lock, the editing
// flag, the progress display and the status line. MakeTrack has to run before Select, because the
// selection holds indexes into the notes it appends. From there a typical test opens a bracket,
// marks the notes with SetEverySample, closes it, undoes, and compares Samples or Notes with what
// it expected. Tests that walk a table of rows call TearDown and SetUp themselves, so that no row
// sees the song or the flags left by the row before.
class EditBrackets : public UndoFixture {
protected:
    void SetUp() override {
        UndoFixture::SetUp();
        // The status line outlives a test, so it is emptied here; the refusal rows that expect no
        // message compare it with an empty string.
        TimedStatusText[0] = 0;
        // Closing a bracket also puts this back to 1, but a test that fails before its closing
        // call would leave the cut switched off for the next one.
        SplitAtTimeSelection = 1;
        EditsInProgress = false;
    }

    // Runs in the middle of a test as well as at its end, so it must cope with whatever state a
    // row stopped in, including progress still showing and a missing selection set. The time
    // selection is put back to -1, the value these tests use for no time range.
    void TearDown() override {
        EndProgress();
        SplitAtTimeSelection = 1;
        EditsInProgress = false;
        if (NoteSelectionSet != nullptr) NoteSelectionSet->start = NoteSelectionSet->end = -1.0f;
        UndoFixture::TearDown();
    }

    // A current track whose notes span the given (start, end) pairs, each with its own body of one
    // frame per 10 ms whose sample is 100 + its index; one layer and an end time of 20 s.
    void MakeTrack(const std::vector<std::pair<float, float>>& spans) {
        // The song starts without notes, so the appended notes get the indexes 0, 1, 2 and so on
        // that the tests pass to Select.
        MakeSong(0);
        for (uint32_t i = 0; i < spans.size(); ++i) {
            const uint32_t n = AppendNote(spans[i].first, static_cast<uint16_t>(100 + i));
            DLNote& note = NoteAt(n);
            // The four end times have to agree, otherwise the note would have one length for the
            // cut and another for its place in the list or on the time line.
            note.end = note.sourceEnd = note.placementEnd = note.sortedEnd = spans[i].second;
            // Adding 0.5 rounds to the nearest frame. A note from 2.0 to 2.5 s gives 50 frames,
            // even if the float division lands slightly below 50, where plain truncation would
            // give 49.
            const int32_t frames = static_cast<int32_t>((spans[i].second - spans[i].first) / 0.01f + 0.5f);
            // Takes ownership of the body that AppendNote made and frees it at the end of the
            // iteration. It has to live until its id has been copied to the new body, which the
            // note owns once release() has handed it over.
            BodyPtr old(note.part.body);
            note.part.body = MakeBody(frames, {1, 1}, false, 0.01f, 220.0f).release();
            note.part.body->id = old->id;
            // The new body does not carry the sample given to AppendNote, so the mark is written
            // again; it is how the tests tell the notes apart after an undo.
            note.part.body->harmonics[0]->amplitude[0] = static_cast<uint16_t>(100 + i);
        }
        DLTrackTablesOf(&DLTracks[song]);
        // A track with no layers or with an end time of 0 is refused by BeginApplyingEdits, so
        // both values are needed before a bracket can open. The end time is the field called
        // startTime.
        DLTracks[song].layerCount = 1;
        DLTracks[song].startTime = 20.0;
    }

    // Writes straight into the index array and does not grow it, so the set must already have room
    // for the notes given. Passing -1 for both times selects notes without a time range, which
    // leaves the bracket no edges to cut at.
    static void Select(const std::vector<uint32_t>& notes, float start, float end) {
        NoteSelectionSet->count = 0;
        for (uint32_t n : notes) NoteSelectionSet->indexes[NoteSelectionSet->count++] = n;
        NoteSelectionSet->start = start;
        NoteSelectionSet->end = end;
    }

    // The samples of the notes in list order.
    static std::vector<uint16_t> Samples() {
        std::vector<uint16_t> samples;
        for (const NoteSummary& note : Notes()) samples.push_back(note.sample);
        return samples;
    }

    // Stands in for a real edit. It overwrites the mark in every note, so after an undo a note
    // that reads 100 + i was saved in the step, and one that still reads 999 was not.
    static void SetEverySample(uint16_t sample) {
        for (uint32_t i = 0; i < NoteCount(); ++i) NoteAt(i).part.body->harmonics[0]->amplitude[0] = sample;
    }
};

// Each row breaks one condition for opening an edit on an otherwise valid song. The selection from
// 0.5 to 2.5 s crosses both notes, so a call that cut before it refused would show up as a changed
// end time on note 0.
TEST_F(EditBrackets, RefusalsLockAndStoreNothing) {
    struct Row {
        const char* name;
        void (*arrange)(EditBrackets* test);
        bool wholeTrack;
        const char16_t* status;
    };
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // in Row. Only the row without layers expects a message; the other refusals are silent.
    const Row rows[] = {
        {"a track ending at 0 s", [](EditBrackets*) { DLTracks[DLCurrentTrack].startTime = 0.0; }, false, u""},
        {"no current track", [](EditBrackets*) { DLCurrentTrack = -1; }, true, u""},
        {"an empty set without the whole track", [](EditBrackets*) { NoteSelectionSet->count = 0; }, false, u""},
        {"a track without notes",
         [](EditBrackets*) {
             // Only the count goes to 0. The notes stay in the array, so the checks below can
             // still read note 0 and the count can be put back to 2 for tear-down.
             DLTracks[DLCurrentTrack].noteLists[0].count = 0;
         },
         true, u""},
        {"a track without layers", [](EditBrackets*) { DLTracks[DLCurrentTrack].layerCount = 0; }, false,
         u"Add a layer using the Layers panel before applying edits"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        MakeTrack({{0.0f, 1.0f}, {2.0f, 3.0f}});
        Select({0, 1}, 0.5f, 2.5f);
        // The index is kept because one row sets DLCurrentTrack to -1. The current track is put
        // back from it straight after the call, before the history is read again.
        const int32_t track = song;
        std::vector<DLNote> kept(DLTracks[track].noteLists[0].notes, DLTracks[track].noteLists[0].notes + 2);
        const int32_t steps = History().count;
        row.arrange(this);
        // A progress key is passed although the call should fail, so that progress started ahead
        // of the refusal would be caught.
        EXPECT_EQ(BeginApplyingEdits("MGS_adjustingvolume", row.wholeTrack, false, true, nullptr), 0u)
            << "the edit was allowed to run";
        DLCurrentTrack = track;
        EXPECT_EQ(History().count, steps) << "a refused edit stored an undo step";
        EXPECT_FALSE(MutexHeldByThisThread(&EditMutex)) << "a refused edit kept the edit lock";
        EXPECT_FALSE(EditsInProgress) << "a refused edit left the editing flag raised";
        // A negative percent means that no progress is showing.
        EXPECT_LT(TakeProgressSnapshot().percent, 0) << "a refused edit showed progress";
        EXPECT_EQ(std::u16string(TimedStatusText), std::u16string(row.status)) << "wrong status line";
        EXPECT_EQ(DLTracks[track].noteLists[0].notes[0].end, kept[0].end) << "a refused edit cut a note";
        DLTracks[track].noteLists[0].count = 2;  // the rows that hid the notes give them back for tear-down
    }
}

TEST_F(EditBrackets, UndoSavesTheNotesEachKindOfEditChanges) {
    // Note 0 straddles the time selection's start; notes 0 and 1 are selected; note 2 is not.
    struct Row {
        const char* name;
        bool wholeTrack;
        bool cutNotesOnly;
        std::vector<uint16_t> afterUndo;  // the samples once undone: 100 + i where the note was saved
    };
    const Row rows[] = {
        {"the selected notes", false, false, {100, 101, 999}},
        {"the cut notes only", false, true, {100, 999, 999}},
        {"the whole track", true, false, {100, 101, 102}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        MakeTrack({{0.0f, 1.0f}, {2.0f, 2.5f}, {4.0f, 5.0f}});
        Select({0, 1}, 0.5f, 3.0f);
        const int32_t steps = History().count;
        ASSERT_EQ(BeginApplyingEdits(nullptr, row.wholeTrack, row.cutNotesOnly, true, nullptr), 1u)
            << "the edit was refused";
        // The overwrite must come after the opening call, since that is what saves the old notes;
        // done earlier, 999 would be the saved value. It also reaches the part cut from note 0,
        // which the undo joins again, so three samples are left to compare.
        SetEverySample(999);
        EndApplyingEdits(false, nullptr, false);
        EXPECT_EQ(History().count, steps + 1) << "the edit did not store exactly one undo step";
        UndoCommand(0);
        EXPECT_EQ(Samples(), row.afterUndo) << "undo gave back other notes than the edit saved";
    }
}

// The same edit as the selected-notes row of the undo table, taken back through the key handler
// instead of UndoCommand, so the expected samples are the same.
TEST_F(EditBrackets, TheUndoKeyTakesBackTheEditWhileTrainingIsOff) {
    MakeTrack({{0.0f, 1.0f}, {2.0f, 2.5f}, {4.0f, 5.0f}});
    Select({0, 1}, 0.5f, 3.0f);
    ASSERT_EQ(BeginApplyingEdits(nullptr, false, false, true, nullptr), 1u) << "the edit was refused";
    SetEverySample(999);
    EndApplyingEdits(false, nullptr, false);
    EXPECT_EQ(EditorOnKey(26, 1), 1u) << "the Undo key was not handled";
    EXPECT_EQ(Samples(), (std::vector<uint16_t>{100, 101, 999})) << "the Undo key did not take back the edit";
}

// The cut at 0.4 s turns note 0 into parts of 0 to 0.4 s and 0.4 to 1 s, which makes three notes
// with the untouched second one. The undo must remove the extra part as well as restore the old
// end, hence the comparison of whole note summaries.
TEST_F(EditBrackets, ANoteStraddlingTheSelectionStartIsCutAndUndoJoinsIt) {
    MakeTrack({{0.0f, 1.0f}, {2.0f, 3.0f}});
    Select({0}, 0.4f, 3.0f);
    const std::vector<NoteSummary> before = Notes();
    ASSERT_EQ(BeginApplyingEdits(nullptr, false, false, true, nullptr), 1u) << "the edit was refused";
    EXPECT_TRUE(EditsInProgress) << "the editing flag is not raised inside the bracket";
    EXPECT_TRUE(MutexHeldByThisThread(&EditMutex)) << "the bracket does not hold the edit lock";
    ASSERT_EQ(NoteCount(), 3u) << "the note across the selection start was not cut";
    ASSERT_EQ(NoteSelectionSet->count, 1u) << "the selection should keep only the inner part";
    // The inner part is looked up through the selection set, because the cut may change which
    // index it has.
    const DLNote& inner = NoteAt(NoteSelectionSet->indexes[0]);
    EXPECT_NEAR(inner.start, 0.4f, 1e-4f) << "the selected part does not start at the selection start";
    EXPECT_NEAR(inner.end, 1.0f, 1e-4f) << "the selected part lost the note's end";
    EndApplyingEdits(false, nullptr, false);
    EXPECT_FALSE(EditsInProgress) << "the editing flag stayed raised after the bracket";
    EXPECT_FALSE(MutexHeldByThisThread(&EditMutex)) << "the bracket kept the edit lock";
    UndoCommand(0);
    EXPECT_EQ(Notes(), before) << "undo did not give back the uncut note: expected " << Describe(before) << " got "
                               << Describe(Notes());
}

TEST_F(EditBrackets, ACallerThatEditsWholeNotesCutsNothingOnce) {
    MakeTrack({{0.0f, 1.0f}, {2.0f, 3.0f}});
    Select({0}, 0.4f, 3.0f);
    // The switch holds for one bracket only: the opening call reads it and the closing call sets
    // it back to 1. The notes and times are those of the test above, where the same call gave
    // three notes.
    SplitAtTimeSelection = 0;
    ASSERT_EQ(BeginApplyingEdits(nullptr, false, false, true, nullptr), 1u) << "the edit was refused";
    EXPECT_EQ(NoteCount(), 2u) << "a note was cut although the caller asked for whole notes";
    EndApplyingEdits(false, nullptr, false);
    EXPECT_EQ(SplitAtTimeSelection, 1) << "the cut at the selection edges stayed off after the bracket";
}

// Progress needs both a key and at least two notes to work on. In the last row nothing is
// selected, so the two notes counted are those of the whole track.
TEST_F(EditBrackets, ProgressShowsOnlyForTwoNotesOrMore) {
    struct Row {
        const char* name;
        std::vector<uint32_t> selected;
        bool wholeTrack;
        const char* key;
        bool shown;
    };
    const Row rows[] = {
        {"one note with a key", {0}, false, "MGS_adjustingvolume", false},
        {"two notes with a key", {0, 1}, false, "MGS_adjustingvolume", true},
        {"two notes without a key", {0, 1}, false, nullptr, false},
        {"the whole track with nothing selected", {}, true, "MGS_adjustingvolume", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        MakeTrack({{0.0f, 1.0f}, {2.0f, 3.0f}});
        Select(row.selected, -1.0f, -1.0f);
        ASSERT_EQ(BeginApplyingEdits(row.key, row.wholeTrack, false, false, nullptr), 1u) << "the edit was refused";
        // The snapshot has to be taken while the bracket is open, because closing it takes the
        // progress down.
        const ProgressSnapshot shown = TakeProgressSnapshot();
        EndApplyingEdits(false, nullptr, false);
        EXPECT_EQ(shown.currentUp(), row.shown) << "progress shown wrongly";
        // A hidden progress has a negative percent, so it is replaced by 0 here and only a shown
        // one is really tested.
        EXPECT_EQ(shown.currentUp() ? shown.percent : 0, 0) << "progress did not start at 0 %";
        EXPECT_LT(TakeProgressSnapshot().percent, 0) << "progress stayed up after the bracket";
    }
}

TEST_F(EditBrackets, ALargeSetDropsEveryNoteImage) {
    std::vector<std::pair<float, float>> spans;
    std::vector<uint32_t> all;
    for (uint32_t i = 0; i < 300; ++i) {
        // Notes of 0.04 s start every 0.05 s, so they never overlap, and the last one ends at
        // 14.99 s, before the track's end at 20 s.
        spans.push_back({0.05f * static_cast<float>(i), 0.05f * static_cast<float>(i) + 0.04f});
        all.push_back(i);
    }
    MakeTrack(spans);
    Select(all, -1.0f, -1.0f);
    ASSERT_EQ(BeginApplyingEdits(nullptr, false, false, false, nullptr), 1u) << "the edit was refused";
    // Installed after the opening call, so that only images dropped by the closing call are
    // counted.
    StandInNoteImages images;
    EndApplyingEdits(false, nullptr, false);
    EXPECT_TRUE(images.AllDropped()) << "closing a 300-note edit did not clear the image cache";
}

// A bracket restores the flag it found instead of lowering it. The inner one finds it raised by
// the outer one, and the outer one finds it raised by the scope, so it falls only when the scope
// ends. The lock is taken twice on one thread and has to be released as often.
TEST_F(EditBrackets, NestedBracketsGiveTheEditingFlagBackAsFound) {
    MakeTrack({{0.0f, 1.0f}, {2.0f, 3.0f}});
    Select({0, 1}, -1.0f, -1.0f);
    const int32_t steps = History().count;
    {
        BulkEditScope sorting;  // an edit opened while notes are being sorted or committed
        ASSERT_EQ(BeginApplyingEdits(nullptr, false, false, true, nullptr), 1u) << "the outer edit was refused";
        ASSERT_EQ(BeginApplyingEdits(nullptr, false, false, true, nullptr), 1u) << "the inner edit was refused";
        EndApplyingEdits(false, nullptr, false);
        EXPECT_TRUE(EditsInProgress) << "closing the inner edit lowered the flag inside the outer one";
        EndApplyingEdits(false, nullptr, false);
        EXPECT_TRUE(EditsInProgress) << "closing the edit lowered the flag of the sort around it";
    }
    EXPECT_FALSE(EditsInProgress) << "the flag stayed raised after everything closed";
    EXPECT_FALSE(MutexHeldByThisThread(&EditMutex)) << "the nested brackets kept the edit lock";
    EXPECT_EQ(History().count, steps + 2) << "each bracket should store one undo step";
}

// No note is selected; the time range alone decides the cut. The edges at 0.5 and 2.5 s split the
// notes into 0 to 0.5, 0.5 to 1, 2 to 2.5 and 2.5 to 3 s.
TEST_F(EditBrackets, TimeSelectionEditCutsTheNotesAtItsEdgesWithOneStep) {
    MakeTrack({{0.0f, 1.0f}, {2.0f, 3.0f}});
    Select({}, 0.5f, 2.5f);
    const std::vector<NoteSummary> before = Notes();
    const int32_t steps = History().count;
    ASSERT_EQ(BeginTimeSelectionEdit(true), 1u) << "the time-selection edit was refused";
    EXPECT_TRUE(MutexHeldByThisThread(&EditMutex)) << "the bracket does not hold the edit lock";
    EXPECT_EQ(NoteCount(), 4u) << "both notes should be cut at the selection edges";
    EndTimeSelectionEdit(true);
    EXPECT_FALSE(MutexHeldByThisThread(&EditMutex)) << "the bracket kept the edit lock";
    EXPECT_EQ(History().count, steps + 1) << "the cut should store exactly one undo step";
    UndoCommand(0);
    EXPECT_EQ(Notes(), before) << "undo did not give back the uncut notes";

    // The refusal is tried on the same song once the undo has made it whole. The status line is
    // emptied first, so the prompt can only come from this call.
    DLTracks[song].layerCount = 0;
    TimedStatusText[0] = 0;
    EXPECT_EQ(BeginTimeSelectionEdit(true), 0u) << "an edit without layers was allowed";
    EXPECT_EQ(std::u16string(TimedStatusText), u"Add a layer using the Layers panel before applying edits")
        << "the layer prompt is missing";
}

// The note from 0 to 3 s is cut at 1 and 2 s in both rows, leaving three parts in the track.
// Dropping the outer parts affects only the selection set, which then holds just the part from 1
// to 2 s.
TEST_F(EditBrackets, EdgeSplitKeepsOrDropsTheOuterParts) {
    struct Row {
        const char* name;
        bool dropOutside;
        uint32_t inSet;
    };
    const Row rows[] = {{"kept", false, 3}, {"dropped", true, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        MakeTrack({{0.0f, 3.0f}});
        // The set has no time range of its own, so the edges used are the two times passed to the
        // call.
        Select({0}, -1.0f, -1.0f);
        ASSERT_EQ(SplitNotesAtSelectionEdges(nullptr, row.dropOutside, 1.0f, 2.0f), 1u) << "the cut was refused";
        EXPECT_EQ(NoteCount(), 3u) << "the note was not cut at both edges";
        EXPECT_EQ(NoteSelectionSet->count, row.inSet) << "the set holds the wrong parts";
    }
    Select({}, -1.0f, -1.0f);
    EXPECT_EQ(SplitNotesAtSelectionEdges(nullptr, false, 1.0f, 2.0f), 0u) << "an empty set was not refused";
}

}  // namespace
