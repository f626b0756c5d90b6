// Presses in the editing view over fixture tracks: plain, Command and Shift presses on notes and the
// empty note area, Shift runs both ways, the swallowed double click, triple clicks by time and
// distance, context presses, the drag-start table by place and edit mode, and the edit lock free after
// every case.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "../document/note_set_fixture.h"
#include "editor/view/view_geometry.h"
#include "document/selection/edit_lock.h"
#include "document/selection/selection.h"
#include "document/view_ranges.h"
#include "editor/drag/drag_action.h"
#include "editor/edit_modes.h"
#include "gui/main_view_press.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "editor/view/view_options.h"
#include "editor/view/view_pointer_state.h"
#include "gui/frame_readouts.h"
#include "gui/popup_menu.h"
#include "platform/clocks.h"
#include "platform/key_state.h"
#include "platform/mutex.h"
#include "platform/window_calls.h"

namespace {

// The note area's left edge with the keyboard strip shown and no docked panel: 42 + 9 + 6.
constexpr int32_t kPressLeft = 57;
constexpr float kPressPixelsPerSecond = 128.0f;

// Holds Command and Shift as asked for its scope through a fake key-state source.
class HeldKeys : public KeyStateSource {
public:
    HeldKeys(bool command, bool shift) : command_(command), shift_(shift) { SetKeyStateSource(this); }
    ~HeldKeys() override { SetKeyStateSource(nullptr); }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;
    bool IsLiveKeyHeld(int32_t keyCode) const override {
        return (keyCode == 55 && command_) || (keyCode == 56 && shift_);
    }
    void GetKeyMap(uint8_t map[16]) const override {
        for (int i = 0; i < 16; ++i) map[i] = 0;
    }
    bool IsLeftButtonHeld() const override { return false; }
    bool QueryFrontProcess(bool* isFront) const override {
        *isFront = true;
        return true;
    }

private:
    bool command_;
    bool shift_;
};

class EditorPress : public NoteSetFixture {
protected:
    void SetUp() override {
        NoteSetFixture::SetUp();
        StoredViewBounds = Rect32{0, 0, 700, 1000};
        ShowKeyboard = 1;
        ViewZoomX = 4.0f;
        ViewScrollX = 0.0f;
        ViewFreqRange[0] = 20.0f;
        ViewFreqRange[1] = 4434.0f;
        EditMode = kEditModeMoveResize;
        ResetPressState();
    }
    void TearDown() override {
        // A context press opens the Edit menu; left open, it would take the next test's first press.
        ClosePopupMenu();
        ResetPressState();
        StoredViewBounds = Rect32{};
        EditMode = kEditModeMoveResize;
        NoteSetFixture::TearDown();
    }
    static void ResetPressState() {
        DragAction = 0;
        SetDragHandlers(nullptr, nullptr);
        HoverNote = -1;
        DeferredSelect = DeferredToggle = ScriptTookPress = SwallowNextDoubleClick = 0;
        LastDoubleClick = DoubleClickPlace{0, 0, 0};
        ShiftAnchorDirection = 1;
    }

    // A track of notes one after another (start i, 0.8 s long, 220 Hz), each with a body.
    static int32_t RowOfNotes(int count) {
        FixtureTrack table;
        for (int i = 0; i < count; ++i) {
            FixtureNote n{static_cast<float>(i + 1), static_cast<float>(i + 1) + 0.8f};
            n.frames = 80;
            table.notes.push_back(n);
        }
        return AddTrack(table);
    }

    static PressRecord At(uint32_t kind, float t, float f, int32_t y = -1) {
        if (f > 0.0f) y = FreqToY(PitchAxisLayout(), f);
        const int32_t x = kPressLeft - 1 + static_cast<int32_t>(std::lround(t * kPressPixelsPerSecond));
        return PressRecord{x, -y, kind, -1};
    }
    static void Press(uint32_t kind, float t, float f = 220.0f, int32_t y = -1) {
        const PressRecord r = At(kind, t, f, y);
        EditorOnMouseDown(&r, kMainViewKind);
    }

    static std::vector<uint32_t> Selected() { return Entries(NoteSelectionSet); }

    static bool EditLockFree() {
        std::atomic<bool> free{false};
        std::thread probe([&] {
            if (WaitForMutex(&EditMutex, 0) == 0) {
                free = true;
                ReleaseMutex(&EditMutex);
            }
        });
        probe.join();
        return free;
    }
};

TEST_F(EditorPress, PlainCommandAndShiftPressesChangeTheSelection) {
    RowOfNotes(6);
    Press(PressButtonDown, 3.4f);
    EXPECT_EQ(Selected(), std::vector<uint32_t>{2}) << "a press on a note selects only it";
    Press(PressButtonDown, 4.4f);
    EXPECT_EQ(Selected(), std::vector<uint32_t>{3}) << "a press on another note moves the selection";
    {
        HeldKeys keys(true, false);
        Press(PressButtonDown, 5.4f);
        EXPECT_EQ(DeferredToggle, 1) << "a Command-press defers its toggle to the release";
        EXPECT_EQ(Selected(), std::vector<uint32_t>{3}) << "a Command-press changes nothing until the release";
    }
    {
        HeldKeys keys(false, true);
        Press(PressButtonDown, 2.4f);
        EXPECT_EQ(Selected(), (std::vector<uint32_t>{1, 2, 3})) << "Shift below the lowest selects the run down to it";
        EXPECT_EQ(ShiftAnchorDirection, -1);
        Press(PressButtonDown, 6.4f);
        EXPECT_EQ(Selected(), (std::vector<uint32_t>{3, 4, 5})) << "the next Shift-press runs from the highest";
        EXPECT_EQ(ShiftAnchorDirection, 1);
    }
    Press(PressButtonDown, 1.9f, 220.0f);
    EXPECT_TRUE(Selected().empty()) << "a press between notes clears the selection";
    EXPECT_NEAR(NoteSelectionSet->start, 1.9f, 0.01f) << "and puts the time caret under the press";
    EXPECT_EQ(NoteSelectionSet->start, NoteSelectionSet->end);
    EXPECT_TRUE(EditLockFree()) << "a press left the edit lock held";
}

TEST_F(EditorPress, APressEndsTheCreditsAndStillActs) {
    RowOfNotes(3);
    CreditsShownAt = 1234;
    Press(PressButtonDown, 2.4f);
    EXPECT_EQ(CreditsShownAt, -1) << "the credits box stayed up after a click in the view";
    EXPECT_EQ(Selected(), std::vector<uint32_t>{1}) << "the click that ends the credits still selects its note";
}

TEST_F(EditorPress, ATripleClickNeedsTheTimeAndPlaceOfTheDoubleClick) {
    RowOfNotes(2);
    struct Case {
        uint32_t age;  // hundredths since the double click
        int32_t dx;
        bool wholeTrack;
    };
    const Case cases[] = {{45, 7, true}, {50, 0, false}, {0, 8, false}, {10, -7, true}};  // 45: a loaded machine may tick on
    for (const Case& c : cases) {
        ResetSets();
        const PressRecord r = At(PressButtonDown, 5.0f, 220.0f);
        LastDoubleClick = DoubleClickPlace{(GetTime100ths() - c.age) & 0x7FFFFFFFu, r.x - c.dx, r.negY};
        EditorOnMouseDown(&r, kMainViewKind);
        EXPECT_EQ(NoteSelectionSet->end >= 999999.0f, c.wholeTrack)
            << "a press " << c.age << " hundredths and " << c.dx << " points after a double click";
        EXPECT_EQ(LastDoubleClick.time, 0u) << "a press uses up the double click";
    }
}

TEST_F(EditorPress, ADoubleClickAwayFromNotesSelectsTheBarsTime) {
    const int32_t t = RowOfNotes(1);
    DLTrack& track = DLTracks[t];
    DLTrackTables* tables = DLTrackTablesOf(&track);
    ASSERT_NE(tables, nullptr);
    for (uint32_t i = 0; i < 5; ++i) tables->barLineTimes[i] = 2.0f * static_cast<float>(i + 1);
    track.barCount = 5;
    track.timeSigNumerator = track.timeSigDenominator = 4;
    Press(PressDoubleClick, 3.3f, 880.0f);
    EXPECT_TRUE(Selected().empty());
    EXPECT_FLOAT_EQ(NoteSelectionSet->start, 2.0f) << "the double-clicked bar should become the time selection";
    EXPECT_FLOAT_EQ(NoteSelectionSet->end, 4.0f);
    EXPECT_EQ(ShiftAnchorDirection, 0);
    {
        HeldKeys keys(true, false);
        Press(PressDoubleClick, 1.4f);
        EXPECT_FLOAT_EQ(NoteSelectionSet->start, 0.0f) << "a Command-double-click on a note selects its bar";
        EXPECT_FLOAT_EQ(NoteSelectionSet->end, 2.0f);
        EXPECT_EQ(Selected(), std::vector<uint32_t>{0}) << "and the notes in it";
    }
    EXPECT_TRUE(EditLockFree());
}

TEST_F(EditorPress, ASwallowedDoubleClickIsAPlainPress) {
    RowOfNotes(3);
    SwallowNextDoubleClick = 1;
    Press(PressDoubleClick, 2.4f);
    EXPECT_EQ(Selected(), std::vector<uint32_t>{1}) << "the double click after a preview stop selects like a press";
    EXPECT_EQ(SwallowNextDoubleClick, 0);
    EXPECT_EQ(LastDoubleClick.time, 0u) << "a swallowed double click is no double click for a triple click";
}

TEST_F(EditorPress, AContextOrControlPressPutsTheCaretAwayFromNotesAndSelectsANote) {
    RowOfNotes(3);
    for (uint32_t kind : {PressSecondaryButton, PressControlClick}) {
        ResetSets();
        Press(kind, 1.95f);
        EXPECT_TRUE(Selected().empty());
        EXPECT_NEAR(NoteSelectionSet->start, 1.95f, 0.01f) << "kind " << kind << " puts the caret";
        Press(kind, 3.4f);
        EXPECT_EQ(Selected(), std::vector<uint32_t>{2}) << "kind " << kind << " selects the note under it";
    }
}

TEST_F(EditorPress, ACommandDragMovesCopiesOfTheSelectionClippedToTheTimeSelection) {
    const int32_t track = RowOfNotes(3);
    Press(PressButtonDown, 2.4f);
    ASSERT_EQ(Selected(), std::vector<uint32_t>{1});
    NoteSelectionSet->start = 2.2f;
    NoteSelectionSet->end = 2.6f;
    {
        HeldKeys keys(true, false);
        Press(PressDragStart, 2.4f);
    }
    EXPECT_EQ(DragAction, kDragMoveNotes) << "a Command-drag on a note still moves notes";
    ASSERT_EQ(DLTracks[track].noteLists[0].count, 4u) << "the drag made a copy of the selected note";
    ASSERT_EQ(Selected(), std::vector<uint32_t>{2}) << "the copy, sorted after its original, is what the drag moves";
    EXPECT_NEAR(DLTracks[track].noteLists[0].notes[2].placementStart, 2.2f, 0.011f);
    EXPECT_NEAR(DLTracks[track].noteLists[0].notes[2].placementEnd, 2.6f, 0.011f);
    EXPECT_EQ(DeferredToggle, 0) << "the Command-press's toggle gives way to the copy";
    EXPECT_TRUE(EditLockFree());
    ViewDragEnded();
}

TEST_F(EditorPress, ADragStartChoosesItsActionByPlaceAndMode) {
    RowOfNotes(3);
    struct Case {
        const char* what;
        uint32_t mode;
        float t;
        float f;
        int32_t y;
        uint32_t action;
    };
    const Case cases[] = {
        {"a note's body", kEditModeMoveResize, 2.4f, 220.0f, -1, kDragMoveNotes},
        {"a note's start edge", kEditModeMoveResize, 2.01f, 220.0f, -1, kDragNoteStart},
        {"a note's end edge", kEditModeMoveResize, 2.79f, 220.0f, -1, kDragNoteEnd},
        {"the time ruler", kEditModeMoveResize, 2.4f, 0.0f, 50, kDragTimeZoom},
        {"the pitch axis", kEditModeMoveResize, -0.1f, 220.0f, -1, kDragPitchZoom},
        {"the empty note area", kEditModeMoveResize, 1.9f, 220.0f, -1, kDragNone},
        {"a note while drawing pitch", kEditModeDrawPitch, 2.4f, 220.0f, -1, kDragDrawPitch},
        {"a note while joining", kEditModeJoin, 2.4f, 220.0f, -1, kDragJoin},
    };
    for (const Case& c : cases) {
        EditMode = c.mode;
        Press(PressDragStart, c.t, c.f, c.y);
        EXPECT_EQ(DragAction, c.action) << c.what;
        EXPECT_TRUE(EditLockFree()) << c.what << " left the edit lock held";
        ViewDragEnded();
        EXPECT_EQ(DragAction, kDragNone) << c.what << ": the release should end the drag";
    }
    EditMode = kEditModeMoveResize;
    const PressRecord bar{995, -300, PressDragStart, -1};
    EditorOnMouseDown(&bar, kMainViewKind);
    EXPECT_EQ(DragAction, kDragPitchThumb) << "a drag over the vertical scroll bar scrolls pitch";
    ViewDragEnded();
}

}  // namespace
