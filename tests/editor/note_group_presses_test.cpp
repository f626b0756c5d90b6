// Presses and hover on boxed note groups over a fixture track: the band selects its group (Shift adds
// one), the handle folds and unfolds it, a press on a selected group inside the time selection waits
// for the release, a press on a note whose group is selected does not, the context press selects
// the group, and the hover finds the group (or two meeting groups in the join mode) and shows its times.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "../document/note_set_fixture.h"
#include "editor/view/view_geometry.h"
#include "document/selection/edit_lock.h"
#include "document/harmonics/frequency_pitch.h"
#include "document/notes/note_group_display.h"
#include "document/notes/note_group_tree.h"
#include "document/selection/selection.h"
#include "document/selection/selection_queries.h"
#include "document/timing/time_text.h"
#include "document/view_ranges.h"
#include "editor/drag/drag_action.h"
#include "editor/edit_modes.h"
#include "gui/main_view_hover.h"
#include "gui/main_view_press.h"
#include "editor/hover_status_texts.h"
#include "editor/notes/note_group_hover.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "editor/view/view_options.h"
#include "editor/view/view_pointer_state.h"
#include "gui/popup_menu.h"
#include "held_modifiers.h"
#include "platform/mutex.h"
#include "platform/window_calls.h"

namespace {

constexpr int32_t kGroupPressLeft = 57;               // the note area's left edge with the keyboard strip shown
constexpr float kGroupPressPixelsPerSecond = 128.0f;  // zoom 4
constexpr float kBoxTop = 64.0f;            // the groups' top pitch; their bands lie just above it
constexpr uint32_t kFirst = 7;              // notes 0 and 1, 1.0 .. 2.8 s
constexpr uint32_t kSecond = 8;             // note 2, 2.9 .. 3.8 s

// Sends presses and pointer moves straight to the editor's mouse handlers over a track of three
// notes in two boxed groups, without a window. The handlers keep their state in globals (hover,
// drag action, deferred selection, fold times), so SetUp and TearDown both reset it. A test reads
// the outcome from the selection, the group flags and those globals.
class NoteGroupPresses : public NoteSetFixture {
protected:
    void SetUp() override {
        NoteSetFixture::SetUp();
        StoredViewBounds = Rect32{0, 0, 700, 1000};
        ShowKeyboard = 1;
        ViewZoomX = 4.0f;
        ViewScrollX = 0.0f;
        ViewFreqRange[0] = 20.0f;
        ViewFreqRange[1] = 4434.0f;
        // The visible range is kept both as frequencies and as pitch numbers. Both are set from
        // the same limits, so hit tests and drawing agree whichever of them they read.
        ViewPitchRange[0] = FreqToPitch(20.0f, 440.0f);
        ViewPitchRange[1] = FreqToPitch(4434.0f, 440.0f);
        EditMode = kEditModeMoveResize;
        NoteGroupFoldMode = false;
        ResetPress();
        FixtureTrack table;
        // The notes run 1.0 to 1.8 s, 2.0 to 2.8 s and 2.9 to 3.7 s, with 80 frames each, or one
        // per 0.01 s. The 0.1 s gap between the groups is what the join mode's hover needs.
        for (float start : {1.0f, 2.0f, 2.9f}) {
            FixtureNote n{start, start + 0.8f};
            n.frames = 80;
            table.notes.push_back(n);
        }
        track = AddTrack(table);
        ASSERT_GE(track, 0);
        Box(AppendGroupNode(track, kFirst, 0, {0, 1}), 1.0f, 2.8f);
        Box(AppendGroupNode(track, kSecond, 0, {2}), 2.9f, 3.7f);
        // Membership is stored on both sides: the node lists its notes, and each note names its
        // group. Both have to agree for a press on a note to find the group it belongs to.
        NoteAt(track, 0).groupId = NoteAt(track, 1).groupId = kFirst;
        NoteAt(track, 2).groupId = kSecond;
    }
    void TearDown() override {
        ResetPress();
        ClosePopupMenu();
        NoteGroupFoldMode = false;
        NoteGroupLastClickTime = -1;
        StoredViewBounds = Rect32{};
        EditMode = kEditModeMoveResize;
        ClearStatusReadout();
        NoteSetFixture::TearDown();
    }
    static void ResetPress() {
        DragAction = 0;
        // Handlers left by an earlier press would otherwise still be in place for the next test's
        // pointer moves.
        SetDragHandlers(nullptr, nullptr);
        HoverNote = -1;
        HoverGroup = 0;
        DeferredSelect = DeferredToggle = ScriptTookPress = SwallowNextDoubleClick = 0;
        LastDoubleClick = DoubleClickPlace{0, 0, 0};
        ShiftAnchorDirection = 1;
    }
    // Makes the node a visible box with equal placement and script times, so the times shown by
    // the hover do not depend on which pair it reads. The click time of -1 means no earlier click.
    static void Box(NoteGroupNode* node, float start, float end) {
        node->flags = kGroupBoxed;
        node->placementStart = node->scriptStart = start;
        node->placementEnd = node->scriptEnd = end;
        node->lowPitch = 50.0f;
        node->highPitch = kBoxTop;
        node->clickTime = -1;
    }
    NoteGroupNode* Group(uint32_t id) const { return NoteGroupFind(&DLTracks[track], id); }

    // For example, 1.5 s is 192 points from the note area's start, so the column is 57 - 1 + 192 =
    // 248.
    static int32_t XAt(float t) { return kGroupPressLeft - 1 + static_cast<int32_t>(std::lround(t * kGroupPressPixelsPerSecond)); }
    // The row of a pitch number on the view's axis.
    static int32_t YAtPitch(float pitch) {
        // Pitch 69 is 440 Hz and 12 numbers make an octave, so the 57 used for the notes in these
        // tests is 220 Hz.
        return FreqToY(PitchAxisLayout(), 440.0f * std::exp2((pitch - 69.0f) / 12.0f));
    }
    // The row of the groups' bands: a little above their top.
    static int32_t BandY() { return YAtPitch(kBoxTop + 0.3f); }
    static void PressAt(uint32_t kind, float t, int32_t y) {
        // A press record carries the row negated, whereas the move handler takes it as it is.
        // Tests pass the same row to both helpers.
        const PressRecord r{XAt(t), -y, kind, -1};
        EditorOnMouseDown(&r, kMainViewKind);
    }
    static void MoveTo(float t, int32_t y) { EditorOnMouseMove(0, XAt(t), y, 0, kMainViewKind, 0); }
    static std::vector<uint32_t> Selected() { return Entries(NoteSelectionSet); }

    // Asks from a second thread, because a mutex that lets its owner in again would look free from
    // the thread that still holds it. The wait time of 0 makes the probe give up at once where a
    // held lock would otherwise block the test.
    static bool EditLockFree() {
        std::atomic<bool> free{false};
        std::thread probe([&] {
            if (WaitForMutex(&EditMutex, 0) == 0) {
                free = true;
                ReleaseMutex(&EditMutex);
            }
        });
        // The result may be read only after the thread has ended, which also makes sure that the
        // probe has given the lock back.
        probe.join();
        return free;
    }

    int32_t track = -1;
};

TEST_F(NoteGroupPresses, TheBandSelectsItsGroupAndShiftAddsAnother) {
    struct Step {
        const char* what;
        float t;
        bool shift;
        std::vector<uint32_t> selected;
    };
    // The steps build on each other: the second starts with notes 0 and 1 selected, and Shift must
    // add note 2 to them and not replace them.
    const Step steps[] = {
        {"a press on the first group's band", 1.5f, false, {0, 1}},
        {"a Shift-press on the second group's band", 3.3f, true, {0, 1, 2}},
    };
    for (const Step& s : steps) {
        // The keys are held only while this object lives, so each step ends with them released.
        HeldModifiers keys(false, s.shift, false);
        PressAt(PressButtonDown, s.t, BandY());
        EXPECT_EQ(Selected(), s.selected) << s.what;
        EXPECT_EQ(DeferredSelect, 0) << s.what;
        EXPECT_TRUE(EditLockFree()) << s.what << " left the edit lock held";
    }
    EXPECT_NE(Group(kSecond)->flags & kGroupSelected, 0) << "the pressed group is marked selected";
}

TEST_F(NoteGroupPresses, TheHandleFoldsAndUnfoldsTheGroupWithoutSelecting) {
    // 1.09 s lies about 12 points right of the group's left edge, on the handle. The presses at
    // 1.5 s in the other tests are on the rest of the band and select.
    PressAt(PressButtonDown, 1.09f, BandY());
    EXPECT_NE(Group(kFirst)->flags & kGroupFolded, 0) << "a press on the handle folds the group";
    EXPECT_TRUE(Selected().empty()) << "folding must not select";
    PressAt(PressButtonDown, 1.09f, BandY());
    EXPECT_EQ(Group(kFirst)->flags & kGroupFolded, 0) << "a second press unfolds it";
    // The group is unfolded at this point, so a press that still got through would show as a set
    // fold flag.
    EditMode = kEditModeUnpitched;
    PressAt(PressButtonDown, 1.09f, BandY());
    EXPECT_EQ(Group(kFirst)->flags & kGroupFolded, 0) << "the unpitched mode takes no group press";
}

TEST_F(NoteGroupPresses, ASelectedGroupInsideTheTimeSelectionWaitsForTheRelease) {
    PressAt(PressButtonDown, 1.5f, BandY());
    {
        HeldModifiers shift(false, true, false);
        PressAt(PressButtonDown, 3.3f, BandY());
    }
    ASSERT_EQ(Selected(), (std::vector<uint32_t>{0, 1, 2}));
    // The range is set by hand to cover both groups, because the press waits only if it falls
    // inside the time selection. Waiting leaves the whole selection in place in case the press
    // turns into a drag of it.
    NoteSelectionSet->start = 1.0f;
    NoteSelectionSet->end = 3.7f;
    PressAt(PressButtonDown, 1.5f, BandY());
    EXPECT_EQ(DeferredSelect, 1) << "the press on a selected group inside the range should wait";
    EXPECT_EQ(Selected(), (std::vector<uint32_t>{0, 1, 2})) << "a waiting press changes nothing yet";
    // This stands in for the release: the waiting press is carried out now, and the group under it
    // becomes the only one selected.
    ApplyDeferredSelect();
    EXPECT_EQ(Selected(), (std::vector<uint32_t>{0, 1})) << "the release makes the group the only selection";
    EXPECT_TRUE(EditLockFree());
}

TEST_F(NoteGroupPresses, APressOnANoteOfASelectedGroupDoesNotWaitForTheRelease) {
    PressAt(PressButtonDown, 1.5f, BandY());
    ASSERT_EQ(Selected(), (std::vector<uint32_t>{0, 1}));
    NoteSelectionSet->start = 1.0f;
    NoteSelectionSet->end = 2.8f;
    // 1.4 s at pitch 57 is inside note 0, which runs from 1.0 to 1.8 s, and well below the group's
    // band at pitch 64.
    PressAt(PressButtonDown, 1.4f, YAtPitch(57.0f));
    EXPECT_EQ(HoverNote, 0);
    EXPECT_EQ(DeferredSelect, 0) << "a note whose group is selected must not wait for the release";
    // Only the group's mark is taken away while its notes stay selected. The two presses thus
    // differ in this one flag, which shows that it decides whether the press waits.
    NoteGroupFind(&DLTracks[track], kFirst)->flags &= static_cast<uint16_t>(~kGroupSelected);
    ASSERT_TRUE(NoteIsSelected(0, nullptr));
    // The range is written again because the press before may have changed it, and without it the
    // second press would not fall inside the selection.
    NoteSelectionSet->start = 1.0f;
    NoteSelectionSet->end = 2.8f;
    PressAt(PressButtonDown, 1.4f, YAtPitch(57.0f));
    EXPECT_EQ(DeferredSelect, 1) << "a selected note of an unselected group inside the range waits";
}

TEST_F(NoteGroupPresses, AContextPressSelectsTheGroupUnderIt) {
    PressAt(PressButtonDown, 1.5f, BandY());
    ASSERT_EQ(Selected(), (std::vector<uint32_t>{0, 1}));
    // Group 8 is not selected at this point, so the context press first makes it the selection and
    // drops notes 0 and 1.
    PressAt(PressSecondaryButton, 3.3f, BandY());
    EXPECT_EQ(Selected(), std::vector<uint32_t>{2}) << "a context press on a group selects only it";
    {
        HeldModifiers shift(false, true, false);
        // Control-click is the second way to ask for the context menu and has its own press kind,
        // so this step covers it along with Shift.
        PressAt(PressControlClick, 1.5f, BandY());
    }
    EXPECT_EQ(Selected(), (std::vector<uint32_t>{0, 1, 2})) << "with Shift the group joins the selection";
    EXPECT_TRUE(EditLockFree());
}

TEST_F(NoteGroupPresses, TheHoverFindsTheGroupAndShowsItsTimes) {
    MoveTo(1.5f, BandY());
    EXPECT_EQ(HoverGroup, kFirst);
    EXPECT_EQ(HoverNote, -1);
    char16_t start[kStatusFieldCapacity] = {};
    char16_t end[kStatusFieldCapacity] = {};
    // The expected texts come from the same formatter the readout's times are compared with, so
    // the test checks which times are shown and not how they are written.
    FormatTimeText(start, 2, false, 1.0f);
    FormatTimeText(end, 2, false, 2.8f);
    EXPECT_EQ(std::u16string(HoverReadout.firstValue), std::u16string(start)) << "the readout shows the group's start";
    EXPECT_EQ(std::u16string(HoverReadout.secondValue), std::u16string(end)) << "and its end";

    MoveTo(1.4f, YAtPitch(57.0f));
    EXPECT_EQ(HoverNote, 0) << "a pitched note under the pointer is hovered, not its group";
    EXPECT_EQ(HoverGroup, 0u);

    EditMode = kEditModeJoin;
    // 2.85 s is in the gap between the first group's end at 2.8 s and the second's start at 2.9 s,
    // about 6 points from each. Pitch 61 is inside both boxes, which reach from 50 to 64, so the
    // two edges are equally good candidates and both groups are reported.
    MoveTo(2.85f, YAtPitch(61.0f));
    EXPECT_EQ(HoverGroup, kFirst) << "in the join mode the group ending at the pointer is hovered";
    EXPECT_EQ(HoverGroup2, kSecond) << "with the group starting there";
}

}  // namespace
