// The editor's note editing keys over the undo store's small song: which codes count as handled, Delete
// on a time selection with and without a layer selected in the layers panel, Left on a point and on a
// range, Paste with nothing copied, right after Copy and after a new selection, Up on a percussion and
// a pitched note, the split of every note under a point time selection, Escape's selection and loop
// range steps, Show All Layers and the fold of selected groups.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../document/track_fixture.h"
#include "audio_io/input_layers/midi_learn.h"
#include "document/analysis/midi_learn_state.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_visibility.h"
#include "document/selection/selection.h"
#include "document/tracks/unpitched_buffer_hooks.h"
#include "editor/editor_keys.h"
#include "scripting/events/editor_key_offer.h"
#include "editor_song_fixture.h"
#include "audio_io/playback/fep_time_range.h"
#include "storage/note_clipboard.h"
#include "editor/undo_commands.h"
#include "support/scoped_hook.h"
#include "support/shown_messages.h"

namespace {

// Sends key codes to EditorOnKey over a small song and checks the notes, the time selection, the
// clipboard, the layer and group flags and the undo history afterwards. MakeNotes builds the song
// from rows of start, length and a percussion mark; then Select picks notes or SelectTime sets a
// bare time range, and that choice decides what many of the keys act on. Clipboard, paste and
// audition marks are globals that outlast a key press, so the set-up and tear-down reset them
// around every test.
class EditorKeyCommands : public EditorSong {
protected:
    void SetUp() override {
        EditorSong::SetUp();
        // Paste acts on whatever kind is recorded here, so a copy left by another test would break
        // the check that Paste does nothing before a Copy.
        NoteClipboardKind = kClipboardNothing;
        ReplaceOnPaste = 0;
    }
    void TearDown() override {
        // The copied notes go too, not only the clipboard's kind: a later paste would find them.
        NoteClipboardClear();
        ReplaceOnPaste = 0;
        // A nudge of notes raises this mark and it waits for a key release that these tests never
        // send.
        PlayOnKeyRelease = 0;
        EditorSong::TearDown();
    }
    // Deselects the notes first, so that the keys act on the time alone. Equal times make a point,
    // and -1 for both means no time selection.
    static void SelectTime(float start, float end) {
        NoteSelectionClear(kClearKeepRange, kClearQuietly, kClearKeepEffectEdit);
        NoteSelectionSet->start = start;
        NoteSelectionSet->end = end;
    }
    static std::vector<float> Ends() {
        std::vector<float> ends;
        for (uint32_t i = 0; i < NoteCount(); ++i) ends.push_back(NoteAt(i).end);
        return ends;
    }
};

// Only the return value is checked here. The codes run one after another on the same song, so
// later ones may find it changed by earlier ones.
TEST_F(EditorKeyCommands, KeyCodesReportWhetherTheEditorTookThem) {
    MakeNotes({{1.0f, 0.5f, false}});
    struct Case {
        uint32_t code;
        uint32_t handled;
    };
    // Commands that cannot apply still take their key; Tab answers 0 by design.
    const Case cases[] = {{8, 1},   {127, 1}, {27, 1},  {396, 1}, {397, 1},  {412, 1},  {2444, 1}, {398, 1},
                          {399, 1}, {414, 1}, {415, 1}, {430, 1}, {266, 1},  {394, 0},  {410, 0},  {140, 1},
                          {22, 1},  {10, 1},  {13, 0},  {9999, 0}};
    for (const Case& c : cases) {
        // Clears the selection an earlier code may have left, so that every code is tried with
        // nothing selected.
        SelectTime(-1.0f, -1.0f);
        EXPECT_EQ(EditorOnKey(c.code, 1), c.handled) << "key code " << c.code;
    }
    // The call is a toggle, so it is made only when the mode is on; without the test it could
    // switch the mode on for the tests that follow.
    if (MidiLearnMode != 0) DLToggleMidiLearn();  // code 13 switched the learn mode on
}

// The notes run from 0.5 to 1.5 s and from 2 to 3 s, and the range from 1 to 2.5 s cuts into both.
// Deleting the time shortens the first to end at 1 s and moves the remaining 2.5 to 3 s of the
// second back by 1.5 s, to 1 to 1.5 s. With a layer selected the gap stays, so that part still
// starts at 2.5 s.
TEST_F(EditorKeyCommands, DeleteRemovesTheTimeOrWithALayerSelectedOnlyTheNotes) {
    MakeNotes({{0.5f, 1.0f, false}, {2.0f, 1.0f, false}});
    SelectTime(1.0f, 2.5f);
    EXPECT_EQ(EditorOnKey(8, 1), 1u);
    EXPECT_STARTS((std::vector<float>{0.5f, 1.0f}), "deleting the time closes the gap");
    EXPECT_NEAR(Ends()[0], 1.0f, 1e-3f) << "the note before the range is cut at its start";
    EXPECT_NEAR(Ends()[1], 1.5f, 1e-3f) << "the part after the range moves back";
    EXPECT_FLOAT_EQ(NoteSelectionSet->end, 1.0f) << "the time selection collapses to its start";

    // The second half needs the uncut notes and an empty undo state again; the layer flag is then
    // the only difference from the first half.
    TearDown();
    SetUp();
    MakeNotes({{0.5f, 1.0f, false}, {2.0f, 1.0f, false}});
    DLTrackTablesOf(&DLTracks[song])->layers[0].flags |= kLayerSelected;
    SelectTime(1.0f, 2.5f);
    EXPECT_EQ(EditorOnKey(8, 1), 1u);
    EXPECT_STARTS((std::vector<float>{0.5f, 2.5f}), "with a layer selected only the notes in the range go");
    EXPECT_TRUE(CanUndo()) << "deleting notes must store an undo step";
    UndoCommand(0);
    EXPECT_EQ(NoteCount(), 2u) << "undo brings the deleted notes back";
}

namespace {

// The unpitched buffer's engine set-up refusing, as it does while a fep's analysis runs.
bool RefuseUnpitchedSetUp() { return false; }

}  // namespace

// The delete has to hand the notes to the unpitched buffer before it removes them. When that
// transfer is refused, nothing may change: the notes, the undo history and the selection stay as
// they were, and one message is shown.
TEST_F(EditorKeyCommands, ADeleteThroughTheUnpitchedBufferIsRefusedWhileAFepRunsAndKeepsTheNotes) {
    MakeNotes({{0.5f, 1.0f, false}, {2.0f, 1.0f, false}});
    // Starts from the hooks already installed and replaces just the one that prepares the
    // analysis, so the others keep working. ScopedHook puts the old set back when the test ends,
    // also after a failed assertion.
    UnpitchedBufferHooks refusing = InstalledHook(SetUnpitchedBufferHooks);
    refusing.prepareAnalysis = RefuseUnpitchedSetUp;
    ScopedHook<UnpitchedBufferHooks> hook(SetUnpitchedBufferHooks, refusing);
    Select({0});
    // Compared with its earlier value instead of false, so the check does not depend on whether
    // building the song stored a step.
    const bool couldUndo = CanUndo();
    // Earlier messages are dropped, so the count of one below belongs to the refused delete.
    ClearShownMessages();

    EXPECT_EQ(EditorOnKey(2207, 1), 1u);
    EXPECT_STARTS((std::vector<float>{0.5f, 2.0f}), "a refused transfer still deleted the notes");
    EXPECT_EQ(CanUndo(), couldUndo) << "a refused delete stored an undo step";
    EXPECT_EQ(NoteSelectionSet->count, 1u) << "a refused delete dropped the selection";
    EXPECT_FLOAT_EQ(NoteSelectionSet->end, 1.5f) << "a refused delete collapsed the selection";
    ASSERT_EQ(ShownMessageCount(), 1u) << "the refusal was not said";
    EXPECT_TRUE(IsMessageOfKey(LastShownMessage(), "ER_DLopening")) << "the refusal says something else";
}

// The beats lie 0.5 s apart here. Left takes a point from 1.2 to 1.0 s and Right takes it on to
// 1.5 s, but a range collapses to its own start at 1.2 s without snapping to a beat.
TEST_F(EditorKeyCommands, LeftMovesAPointToTheGridAndCollapsesARange) {
    MakeNotes({{3.0f, 0.5f, false}});
    SelectTime(1.2f, 1.2f);
    EXPECT_EQ(EditorOnKey(396, 1), 1u);
    EXPECT_NEAR(NoteSelectionSet->start, 1.0f, 1e-4f) << "Left moves a point to the previous beat";
    EXPECT_EQ(NoteSelectionSet->start, NoteSelectionSet->end);
    EditorOnKey(397, 1);
    EXPECT_NEAR(NoteSelectionSet->start, 1.5f, 1e-4f) << "Right moves a point to the next beat";
    SelectTime(1.2f, 1.8f);
    EditorOnKey(396, 1);
    EXPECT_FLOAT_EQ(NoteSelectionSet->start, 1.2f) << "Left collapses a range to its start";
    EXPECT_FLOAT_EQ(NoteSelectionSet->end, 1.2f);
    EXPECT_STARTS((std::vector<float>{3.0f}), "moving the time selection moved a note");

    // With a note selected the same key moves the note, from 3.0 to 2.5 s, instead of the time
    // selection.
    Select({0});
    EditorOnKey(396, 1);
    EXPECT_STARTS((std::vector<float>{2.5f}), "Left moves the selected note to the previous beat");
    EXPECT_EQ(PlayOnKeyRelease, 1) << "a nudge of notes auditions them at the key's release";
}

// Each step starts from the range the step before it left, so their order matters.
TEST_F(EditorKeyCommands, ShiftLeftAndRightMoveOneEdgeWithoutCrossingTheOther) {
    MakeNotes({{3.0f, 0.5f, false}});
    SelectTime(1.0f, 2.0f);
    struct Step {
        uint32_t code;
        float start;
        float end;
    };
    // The end goes from 2.0 to 2.5 s and back down by beats to 1.5 s. The next beat would be 1.0
    // s, the start itself, so the end stops 0.001 s after it and stays there when the key is
    // repeated. Key 445 then takes it from 1.001 to 2.0 s, past the beat at 1.5 s.
    const Step steps[] = {{413, 1.0f, 2.5f}, {412, 1.0f, 2.0f}, {412, 1.0f, 1.5f}, {412, 1.0f, 1.001f},
                          {412, 1.0f, 1.001f}, {445, 1.0f, 2.0f}};
    for (const Step& step : steps) {
        EXPECT_EQ(EditorOnKey(step.code, 1), 1u);
        EXPECT_NEAR(NoteSelectionSet->start, step.start, 1e-4f) << "after key " << step.code;
        EXPECT_NEAR(NoteSelectionSet->end, step.end, 1e-4f) << "after key " << step.code;
    }
}

// Three pastes in a row, with the note count as the witness: nothing copied leaves 2, a paste
// right after the copy adds one to make 3, and a paste over a newer selection removes one and adds
// one, so it stays at 3.
TEST_F(EditorKeyCommands, PasteReplacesOnlyASelectionMadeAfterTheCopy) {
    MakeNotes({{1.0f, 0.5f, false}, {3.0f, 0.5f, false}});
    Select({0});
    EXPECT_EQ(EditorOnKey(22, 1), 1u);
    EXPECT_EQ(NoteCount(), 2u) << "Paste with nothing copied must do nothing";

    EditorOnKey(3, 1);
    ASSERT_NE(NoteClipboardKind, kClipboardNothing) << "Copy stored no clipboard kind";
    EditorOnKey(22, 1);
    EXPECT_EQ(NoteCount(), 3u) << "Paste right after Copy removes nothing";

    Select({1});
    // This mark tells Paste that the selection is newer than the copy. The test raises it by hand;
    // without the replacement the count would reach 4.
    SelectionChanged = true;
    EditorOnKey(22, 1);
    EXPECT_EQ(NoteCount(), 3u) << "Paste after a new selection replaces the selected note";
    EXPECT_EQ(ReplaceOnPaste, 0) << "Paste must clear its replace mark";
}

// Both notes are selected and start at 220 Hz, so the percussion note is skipped because of its
// kind and not because it was left out of the selection.
TEST_F(EditorKeyCommands, UpTransposesThePitchedNotesOnly) {
    MakeNotes({{1.0f, 0.5f, false}, {2.0f, 0.5f, true}});
    Select({0, 1});
    EXPECT_EQ(EditorOnKey(399, 1), 1u);
    EXPECT_NEAR(BodyPitch(0), 220.0f * std::pow(2.0f, 1.0f / 12.0f), 0.01f) << "Up moves a pitched note a semitone";
    EXPECT_FLOAT_EQ(BodyPitch(1), 220.0f) << "Up changed a percussion note";
    EditorOnKey(430, 1);
    // The two moves add up: one semitone up and twelve down leave the note eleven below 220 Hz, at
    // about 116.5 Hz.
    EXPECT_NEAR(BodyPitch(0), 220.0f * std::pow(2.0f, -11.0f / 12.0f), 0.01f) << "Command + Down moves an octave";
}

// The point at 1.5 s lies inside the notes from 1 to 2 s and from 1.2 to 2.2 s but not the one at
// 3 s, so two cuts turn three notes into five. Both cuts share one step, so a single undo returns
// to three.
TEST_F(EditorKeyCommands, SplittingAtAPointCutsEveryNoteUnderItWithOneUndoStep) {
    MakeNotes({{1.0f, 1.0f, false}, {1.2f, 1.0f, false}, {3.0f, 0.5f, false}});
    SelectTime(1.5f, 1.5f);
    EXPECT_EQ(EditorOnKey(266, 1), 1u);
    EXPECT_EQ(NoteCount(), 5u) << "both notes under the point should be cut";
    EXPECT_TRUE(CanUndo());
    UndoCommand(0);
    EXPECT_EQ(NoteCount(), 3u) << "one undo takes the split back";
}

TEST_F(EditorKeyCommands, EscapeClearsTheSelectionThenTheLoopRange) {
    MakeNotes({{1.0f, 0.5f, false}});
    SetCurrentFepTimeRange(2.0f, 4.0f, false);
    Select({0});
    // Stretches the time selection beyond the note's own end at 1.5 s, so there is a range from 1
    // to 3 s to collapse.
    NoteSelectionSet->end = 3.0f;
    EXPECT_EQ(EditorOnKey(27, 1), 1u);
    EXPECT_EQ(NoteSelectionSet->count, 0u) << "Escape must clear the selected notes first";
    EXPECT_FLOAT_EQ(NoteSelectionSet->start, 1.0f) << "the time selection collapses to its start";
    EXPECT_FLOAT_EQ(NoteSelectionSet->end, 1.0f);
    float start = 0.0f;
    float end = 0.0f;
    CurrentFepTimeRange(&start, &end);
    EXPECT_FLOAT_EQ(end, 4.0f) << "the loop range must survive while something was selected";
    // The first Escape left a point at 1 s, which does not count as something selected, so this
    // press reaches the loop range.
    EditorOnKey(27, 1);
    CurrentFepTimeRange(&start, &end);
    EXPECT_FLOAT_EQ(end, -1.0f) << "with nothing selected Escape clears the loop range";
}

TEST_F(EditorKeyCommands, ShowAllLayersClearsHiddenAndSoloLayers) {
    MakeNotes({{1.0f, 0.5f, false}});
    DLTrack& track = DLTracks[song];
    // The copy is taken before the flags are set, so the second layer does not inherit the hidden
    // mark. It gets its own id, and the count is raised only once the record is filled in.
    track.tables->layers[1] = track.tables->layers[0];
    track.tables->layers[1].id = 3;
    track.layerCount = 2;
    track.tables->layers[0].flags |= kLayerHidden;
    track.tables->layers[1].flags |= kLayerSolo | kLayerSelected;
    // This flag sums up the solo marks of the layers. It is set by hand to match the layer changed
    // above, and the command has to lower it along with the mark.
    SomeLayerSolo = true;
    EXPECT_EQ(EditorOnKey(269, 1), 0u) << "Show All Layers answers 0 by design";
    EXPECT_EQ(track.tables->layers[0].flags & kLayerHidden, 0u) << "a hidden layer stayed hidden";
    EXPECT_EQ(track.tables->layers[1].flags & (kLayerSolo | kLayerSelected), kLayerSelected)
        << "only the solo mark should go";
    EXPECT_FALSE(SomeLayerSolo);
}

TEST_F(EditorKeyCommands, OptionGFoldsTheSelectedGroupsWithAnUndoStep) {
    MakeNotes({{1.0f, 0.5f, false}, {2.0f, 0.5f, false}});
    NoteGroupNode* group = AppendGroupNode(song, 7, 0, {0, 1});
    // The assignment replaces the whole flag word, so the group starts unfolded and already marked
    // as selected. The first key press shows that this mark is not enough while no note is
    // selected.
    group->flags = kGroupBoxed | kGroupSelected;
    EXPECT_EQ(EditorOnKey(775, 1), 1u);
    EXPECT_EQ(group->flags & kGroupFolded, 0u) << "Option + G with no note selected must do nothing";
    Select({0});
    EditorOnKey(775, 1);
    EXPECT_NE(group->flags & kGroupFolded, 0u) << "Option + G folds a selected group";
    EXPECT_TRUE(CanUndo()) << "folding stores an undo step";
    EditorOnKey(775, 1);
    EXPECT_EQ(group->flags & kGroupFolded, 0u) << "a second Option + G unfolds it";
}

}  // namespace
