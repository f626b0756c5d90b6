// Popup menu commands as a user runs them: a menu opened with its opener's context, its rows laid out by
// a fake measurer, the pointer moved onto a row (a column, or a cell's edit button) in the popup window
// and the button released there. Over a small Fep with an undo history and extra FepList entries; the
// questions and name prompts are answered by recording fakes; the input device menus act on a fixture
// device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "scripting/host/yes_no_question.h"
#include "audio_io/input_layers/input_devices.h"
#include "document/timing/bar_positions.h"
#include "document/feps/fep_cut_hooks.h"
#include "document/timing/markers.h"
#include "document/notes/note_set.h"
#include "editor/drag/press_state.h"
#include "editor/pointer_hover.h"
#include "gui/edit_view_menu.h"
#include "gui/popup_menu.h"
#include "gui/popup_menu_commands.h"
#include "platform/wide_string.h"
#include "storage/undo_fixture.h"
#include "support/scoped_hook.h"

namespace {

// The hooks are plain function pointers and cannot capture a test's state, so the fakes and the
// tests share these globals. SetUp clears the questions and resets the answer to yes.
std::vector<std::u16string> questions;
int32_t answer = kAnswerYes;
// Not reset by SetUp: a test that installs AnswerPrompt sets this first.
std::u16string promptAnswer;

// The text is copied, so a test can look at it after the menu command has finished.
int32_t RecordQuestion(const char16_t* text) {
    questions.emplace_back(text);
    return answer;
}

// Overwrites the proposed text, cut to the caller's capacity, and answers true as if the user had
// confirmed it.
bool AnswerPrompt(const char16_t* /*message*/, char16_t* text, uint32_t capacity) {
    WideCopy(text, capacity, promptAnswer.c_str());
    return true;
}

// 7 units per character and a fixed height of 12, so "Bass" is 28 wide. The layout then depends on
// no font, and rows have a real area for the pointer to hit.
void FakeCommandMeasure(const char16_t* text, uint16_t /*flags*/, int32_t* width, int32_t* height) {
    int32_t n = 0;
    while (text[n] != 0) ++n;
    *width = n * 7;
    *height = 12;
}
int32_t FakeShortcutWidth(const char16_t* /*displayed*/) { return 20; }

}  // namespace

// A test opens a menu and lets Choose run one of its commands, then checks the document, the
// FepList or the device table. The base fixture supplies the document and the undo history.
class PopupCommands : public UndoFixture {
protected:
    void SetUp() override {
        UndoFixture::SetUp();
        questions.clear();
        answer = kAnswerYes;
        // Builds the song with three notes and keeps its index into DLTracks.
        song = MakeSong(3);
    }
    void TearDown() override {
        // The open menu is global state; closing it here keeps a test that stopped halfway from
        // handing its menu to the next one.
        ClosePopupMenu();
        UndoFixture::TearDown();
    }

    // Adds a FepList entry without a document.
    static void AddEntry(const char16_t* name) {
        // The count is raised before the resize, and the old count is the index of the new entry.
        // The ASSERTs leave just this helper, not the test that called it.
        const uint32_t index = FepListCount++;
        ASSERT_TRUE(FepListResize());
        ASSERT_TRUE(FepListEntryInit(index));
        WideCopy(FepListEntries[index].name, kFepNameCapacity, name);
    }
    static std::vector<std::u16string> EntryNames() {
        std::vector<std::u16string> names;
        for (uint32_t i = 0; i < FepListCount; ++i) names.emplace_back(FepListEntries[i].name);
        return names;
    }

    // Lays the open menu out with the fake measurer and releases the button over the row of the command
    // (its column; on the cell's edit button when asked). Answers DispatchPopupCommand's result.
    static bool Choose(uint32_t command, int32_t column = 0, bool onEditButton = false) {
        EXPECT_TRUE(IsPopupMenuOpen()) << "no menu opened";
        // The check above does not end the function, so this return keeps the layout and the
        // search from running on a menu that is not there.
        if (!IsPopupMenuOpen()) return false;
        // The row rectangles come from this layout, so it has to run before the pointer is placed
        // by them.
        LayoutPopupRows(PopupState.items, PopupTextMeasurer{FakeCommandMeasure, FakeShortcutWidth});
        int32_t row = 0;
        while (!IsPopupTerminator(&PopupState.items[row]) && PopupState.items[row].command != command) ++row;
        // The search stops at the terminator if the command is not in the menu, so standing on it
        // means the command was not found.
        EXPECT_FALSE(IsPopupTerminator(&PopupState.items[row])) << "the menu has no command " << command;
        const Rect32& r = column == 0 ? PopupState.items[row].rect : PopupState.items[row].rect2;
        // The point is 2 units inside the cell's left edge, or 4 inside its right edge for the
        // edit button, halfway down the row. This move picks the row: the release after it passes
        // 0, 0 as its position, so the two calls belong together.
        PopupMenuPointerMoved(onEditButton ? r.right - 4 : r.left + 2, (r.top + r.bottom) / 2, kPopupWindowKind);
        return DispatchPopupCommand(0, 0, 1, kPopupWindowKind);
    }

    // Bar line i is put at seconds * (i + 1), and the start of the first bar is the track's start
    // time of 0. SetBars(8, 2.0f) gives lines at 2, 4 and so on up to 16 s. It writes to the
    // current track, whose table must have room for count entries.
    static void SetBars(uint32_t count, float seconds) {
        DLTrack& record = DLTracks[DLCurrentTrack];
        DLTrackTables* tables = DLTrackTablesOf(&record);
        for (uint32_t i = 0; i < count; ++i) tables->barLineTimes[i] = seconds * static_cast<float>(i + 1);
        record.barCount = count;
        record.startTime = 0.0f;
    }

    int32_t song = -1;
};

TEST_F(PopupCommands, RemovingTheMarkedFepsRemovesExactlyThoseAdjacentTwo) {
    ScopedHook<YesNoAnswerProvider> yesNo(SetYesNoAnswerProvider, RecordQuestion);
    for (const char16_t* name : {u"B", u"C", u"D", u"E"}) AddEntry(name);
    // The list is Song, B, C, D, E, so indices 2 and 3 are C and D. Removing C moves D down to
    // index 2, and a loop that simply stepped on to index 3 would miss it.
    FepListEntries[2].flags |= kFepMarked;
    FepListEntries[3].flags |= kFepMarked;
    OpenPopupMenu(PopupFepListSelection, 10, 10, 2, 0);
    EXPECT_TRUE(Choose(105));
    EXPECT_EQ(questions.size(), 1u) << "removing asks once";
    EXPECT_EQ(EntryNames(), (std::vector<std::u16string>{u"Song", u"B", u"E"}));
    EXPECT_FALSE(IsPopupMenuOpen()) << "a command closes the menu";
}

TEST_F(PopupCommands, CancelFeppingRemovesTheFepWithoutAQuestion) {
    ScopedHook<YesNoAnswerProvider> yesNo(SetYesNoAnswerProvider, RecordQuestion);
    AddEntry(u"Growing");
    FepListEntries[1].fepperState = kFepperStateWaiting;
    OpenPopupMenu(PopupFep, 10, 10, 1, 0);
    // The waiting state is set before the menu opens, because it decides which items the menu is
    // given. FindPopupItem answers -1 for a command that is not there.
    ASSERT_EQ(FindPopupItem(PopupState.items, 200), -1) << "a Fep being fepped has only the Cancel menu";
    EXPECT_TRUE(Choose(205));
    EXPECT_TRUE(questions.empty()) << "Cancel Fepping asks nothing";
    EXPECT_EQ(EntryNames(), std::vector<std::u16string>{u"Song"});
}

TEST_F(PopupCommands, ADisabledRowKeepsTheMenuOpenAndRunsNothing) {
    ScopedHook<YesNoAnswerProvider> yesNo(SetYesNoAnswerProvider, RecordQuestion);
    // Song is the only entry, so marking it leaves nothing for the select-all command to do.
    FepListEntries[0].flags |= kFepMarked;
    OpenPopupMenu(PopupFepListSelection, 10, 10, 0, 0);
    const int32_t selectAll = FindPopupItem(PopupState.items, 103);
    ASSERT_GE(selectAll, 0);
    EXPECT_NE(PopupState.items[selectAll].flags & PMF_DISABLED, 0) << "every Fep is marked already";
    // True means that the popup consumed the event, not that a command ran; the menu still being
    // open shows that none did.
    EXPECT_TRUE(Choose(103)) << "the release belongs to the open menu";
    EXPECT_TRUE(IsPopupMenuOpen()) << "releasing on a disabled row leaves the menu open";
    EXPECT_TRUE(Choose(1)) << "nor does a separator run anything";
    EXPECT_TRUE(IsPopupMenuOpen());
    // The same release with another window kind is answered with false and leaves the menu as it
    // is.
    EXPECT_FALSE(DispatchPopupCommand(0, 0, 1, 3)) << "a release of the main view is not the popup's";
    EXPECT_TRUE(DispatchPopupCommand(5000, 5000, 0, kPopupWindowKind));
    EXPECT_FALSE(IsPopupMenuOpen()) << "a press outside the menu closes it";
    EXPECT_EQ(FepListEntries[0].flags & kFepMarked, kFepMarked);
    EXPECT_TRUE(questions.empty());
}

TEST_F(PopupCommands, AFeppleIsDeletedUnaskedAndADeclinedQuestionKeepsTheFepCut) {
    ScopedHook<YesNoAnswerProvider> yesNo(SetYesNoAnswerProvider, RecordQuestion);
    FepListEntry& entry = FepListEntries[0];
    // calloc leaves the fields that are not set below at zero, among them the second cut's flags,
    // so just the first cut is a Fepple.
    entry.cuts = static_cast<FepCutEntry*>(std::calloc(2, sizeof(FepCutEntry)));
    ASSERT_NE(entry.cuts, nullptr);
    entry.cutCount = 2;
    const char16_t* names[2] = {u"Fepple", u"Chorus"};
    for (int32_t i = 0; i < 2; ++i) {
        entry.cuts[i].track = -1;
        entry.cuts[i].fepId = TakeNextFepId();
        WideCopy(entry.cuts[i].name, kFepCutNameCapacity, names[i]);
    }
    entry.cuts[0].flags = kFepCutKindFepple;
    entry.flags |= kFepChanged;

    answer = kAnswerNo;
    // The last argument selects the cut: 1 is Chorus, as the first item's text confirms.
    OpenPopupMenu(PopupFepCut, 10, 10, 0, 1);
    EXPECT_EQ(std::u16string(PopupState.items[0].text), u"Rename Chorus...");
    EXPECT_TRUE(Choose(301)) << "the release was the popup's";
    EXPECT_EQ(questions.size(), 1u) << "deleting a FepCut asks first";
    ASSERT_EQ(entry.cutCount, 2u) << "a declined question keeps the FepCut";

    questions.clear();
    OpenPopupMenu(PopupFepCut, 10, 10, 0, 0);
    EXPECT_TRUE(Choose(301));
    EXPECT_TRUE(questions.empty()) << "a Fepple goes without a question";
    // With the Fepple at index 0 gone, Chorus has moved down to index 0. The list entry is looked
    // up afresh here instead of through the earlier reference.
    ASSERT_EQ(FepListEntries[0].cutCount, 1u);
    EXPECT_EQ(std::u16string(FepListEntries[0].cuts[0].name), u"Chorus");
    EXPECT_EQ(FepListEntries[0].flags & kFepChanged, 0) << "the saved Fep is no longer marked changed";
}

TEST_F(PopupCommands, AStemCellAssignsAndItsEditButtonRenames) {
    DLTrack& record = DLTracks[song];
    DLTrackTables* tables = DLTrackTablesOf(&record);
    tables->layers[record.layerCount] = DLLayer{};
    tables->layers[record.layerCount].id = 1;
    // The count is raised in the last of these statements, since the ones before still use it as
    // the new layer's index. From here on the new layer is at layerCount - 1.
    tables->layers[record.layerCount++].stem = 2;
    const struct {
        const char16_t* name;
    } stems[] = {{u"Vocals"}, {u"Bass"}, {u"Other"}, {u"Drums"}};
    for (uint32_t i = 0; i < 4; ++i) WideCopy(tables->stems[i].name, kTrackNameUnits, stems[i].name);

    OpenPopupMenu(PopupLayer, 10, 10, 1, 0);
    // Two stems share a row: the right cell of 512 is stem 1 (Bass) and the left cell of 513 is
    // stem 2 (Other), hence the left mark for a layer on stem 2.
    const int32_t low = FindPopupItem(PopupState.items, 512);
    const int32_t high = FindPopupItem(PopupState.items, 513);
    EXPECT_EQ(std::u16string(PopupState.items[low].text2), u"Bass") << "the stem names fill the cells";
    EXPECT_NE(PopupState.items[high].flags & PMF_MARK_LEFT, 0) << "the layer's stem 2 is marked";
    const uint32_t stepsBefore = History().count;
    EXPECT_TRUE(Choose(512, 1));
    EXPECT_EQ(tables->layers[record.layerCount - 1].stem, 1) << "the Bass cell assigns stem 1";
    EXPECT_EQ(History().count, stepsBefore + 1) << "the assignment stores one undo step";

    // SetFepCutHooks answers the hooks that were set before, so setting empty ones is the way to
    // read them. The prompt is then replaced in a copy, which leaves the other hooks working, and
    // the originals go back after the command.
    FepCutHooks hooks = SetFepCutHooks(FepCutHooks{});
    FepCutHooks prompting = hooks;
    prompting.promptForText = AnswerPrompt;
    SetFepCutHooks(prompting);
    promptAnswer = u"Lead";
    OpenPopupMenu(PopupLayer, 10, 10, 1, 0);
    EXPECT_TRUE(Choose(513, 0, true));
    SetFepCutHooks(hooks);
    EXPECT_EQ(std::u16string(tables->stems[2].name), u"Lead") << "the edit button renames the stem";
    EXPECT_EQ(tables->layers[record.layerCount - 1].stem, 1) << "renaming assigns nothing";
}

TEST_F(PopupCommands, VerseTwoAddsItsMarkerAtTheSelectionStart) {
    SetBars(8, 2.0f);
    ASSERT_NE(NoteSelectionSet, nullptr);
    NoteSelectionSet->start = 5.0f;
    NoteSelectionSet->end = 5.0f;
    OpenPopupMenu(PopupMarkers, 10, 10, 0, 0);
    EXPECT_TRUE(Choose(2003));
    const DLTrack& record = DLTracks[song];
    ASSERT_EQ(record.markerCount, 1u);
    EXPECT_EQ(std::u16string(record.markers[0].name), u"Verse 2");
    EXPECT_EQ(RGBColorRed8(record.markers[0].colour), 255u);
    EXPECT_EQ(RGBColorGreen8(record.markers[0].colour), 255u);
    EXPECT_EQ(RGBColorBlue8(record.markers[0].colour), 192u);
    // The expected position comes from the conversion function, not from a fixed number, so the
    // test follows its snapping rule.
    EXPECT_FLOAT_EQ(record.markers[0].position, DLBarPositionAtSnappedTime(-1, 5.0f));
}

TEST_F(PopupCommands, TheEditingViewsMenuFitsTheSelection) {
    ASSERT_NE(NoteSelectionSet, nullptr);
    const struct {
        std::vector<uint32_t> notes;
        float start;
        float end;
        uint32_t group;
        EditMenuVariant variant;
        const char* what;
    } cases[] = {
        {{}, -1.0f, -1.0f, 0, kEditMenuNothingSelected, "nothing selected"},
        {{1}, -1.0f, -1.0f, 0, kEditMenuOneNote, "one note and no group under the pointer"},
        {{1}, -1.0f, -1.0f, 7, kEditMenuSeveralNotes, "a group under the pointer but none selected"},
        {{0, 1}, -1.0f, -1.0f, 0, kEditMenuSeveralNotes, "two notes"},
        {{}, 0.2f, 0.9f, 0, kEditMenuTimeSelection, "a time selection only"},
    };
    // The selection and the hovered group are globals, so a case sets all of them, starting from
    // an empty note list; otherwise the notes of the case before would still count. A start and
    // end of -1 stand for no time selection.
    for (const auto& c : cases) {
        NoteSelectionSet->count = 0;
        for (uint32_t note : c.notes) NoteSetAddNote(NoteSelectionSet, static_cast<uint32_t>(song), note, true, nullptr);
        NoteSelectionSet->start = c.start;
        NoteSelectionSet->end = c.end;
        HoverGroup = c.group;
        EXPECT_EQ(ChooseEditMenuVariant(), c.variant) << c.what;
    }
    // Later tests would otherwise see the last case's selection or group.
    HoverGroup = 0;
    NoteSelectionSet->count = 0;
}

TEST_F(PopupCommands, SplitNoteHereCutsAtTheTimeTheMenuOpenedAt) {
    ASSERT_NE(NoteSelectionSet, nullptr);
    NoteSelectionSet->count = 0;
    // Note 1 (0.5 .. 0.75 s) gets a body over its whole length, frames 50 to 75 of the track.
    DLNoteDataDestroy(NoteAt(1).part.body);
    // release() hands the new body to the note, which owns it from then on. Its 25 frames of 0.01
    // s make up the note's 0.25 s, and frames 50 and 75 are 0.5 and 0.75 s divided by 0.01.
    NoteAt(1).part.body = MakeBody(25, {1, 1}, false, 0.01f, 220.0f).release();
    NoteAt(1).part.body->firstFrame = 50;
    NoteAt(1).part.body->endFrame = 75;
    NoteAt(1).part.body->id = NoteDataIdCounter++;
    NoteSetAddNote(NoteSelectionSet, static_cast<uint32_t>(song), 1, true, nullptr);
    // Split is offered only with a time selection of positive length (the state of Split At).
    NoteSelectionSet->start = 0.0f;
    NoteSelectionSet->end = 100.0f;
    // OpenEditMenu keeps the pointer's time of this moment in PopupMenuTime. Moving PointerTime to
    // 0.7 afterwards would shift the cut if the command read the pointer again.
    PointerTime = 0.6f;
    OpenEditMenu();
    ASSERT_EQ(PopupMenuTime, 0.6f) << "no grid to snap to";
    PointerTime = 0.7f;  // the pointer moved on before the release
    EXPECT_TRUE(Choose(708));
    ASSERT_EQ(NoteCount(), 4u) << "the selected note was cut in two";
    int32_t endingAtCut = 0;
    int32_t startingAtCut = 0;
    // The cut should leave 0.5 to 0.6 and 0.6 to 0.75, so one note ends and one starts at 0.6. The
    // tolerance allows for float rounding in the split.
    for (uint32_t i = 0; i < NoteCount(); ++i) {
        if (std::abs(NoteAt(i).end - 0.6f) < 1e-4f) ++endingAtCut;
        if (std::abs(NoteAt(i).start - 0.6f) < 1e-4f) ++startingAtCut;
    }
    EXPECT_EQ(endingAtCut, 1) << "one part ends at the time the menu opened at: " << Describe(Notes());
    EXPECT_EQ(startingAtCut, 1) << "one part starts there";
}

TEST_F(PopupCommands, AnInputDeviceIsSwitchedOffAndOnAndResetAfterAQuestion) {
    ScopedHook<YesNoAnswerProvider> yesNo(SetYesNoAnswerProvider, RecordQuestion);
    // The device table is global. It is emptied here so that the new device gets index 0, the one
    // the menus are opened for, and again at the end.
    InputDevicesReset();
    InputDevice& keys = InputDeviceTable[InputDeviceCount++];
    keys.source.kind = kInputKindMidi;
    keys.source.deviceId = DLNewInputDeviceId();
    // copy() writes no terminator, so the name field has to hold zeros after the four letters.
    std::u16string(u"Keys").copy(keys.name, 255);
    keys.flags = kInputDeviceConnected | kInputDeviceMpe;

    OpenPopupMenu(PopupMidiInput, 10, 10, 0, 0);
    EXPECT_TRUE(Choose(901));
    EXPECT_NE(keys.flags & kInputDeviceOff, 0u) << "Disable should switch the device's input off";
    // The menu is opened again because its texts are made on opening: the same command 901 now
    // reads Enable.
    OpenPopupMenu(PopupMidiInput, 10, 10, 0, 0);
    EXPECT_EQ(std::u16string(PopupState.items[0].text), u"Enable Keys");
    EXPECT_TRUE(Choose(901));
    EXPECT_EQ(keys.flags & kInputDeviceOff, 0u) << "Enable should switch it on again";

    answer = kAnswerNo;
    OpenPopupMenu(PopupMidiInput, 10, 10, 0, 0);
    EXPECT_TRUE(Choose(900));
    EXPECT_EQ(questions.size(), 1u) << "a reset asks first";
    EXPECT_NE(keys.flags & kInputDeviceMpe, 0u) << "a declined reset changed the device";
    answer = kAnswerYes;
    OpenPopupMenu(PopupMidiInput, 10, 10, 0, 0);
    EXPECT_TRUE(Choose(900));
    EXPECT_EQ(keys.flags & kInputDeviceMpe, 0u) << "a confirmed reset should clear the MPE decision";
    // The MPE flag going and the layer entry being there show both halves of a reset: old
    // decisions are cleared and defaults are filled in.
    EXPECT_NE(InputDeviceLayerEntry(&keys, 0, false), nullptr) << "a reset device should get its defaults";
    InputDevicesReset();
}
