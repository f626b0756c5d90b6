// The editing view's furniture under the pointer: which piece the pointer is over and what it sets
// (bar line, loop handles, top section, lower band, keyboard, PointerTime and the bar-line status
// text), the cursor each hover state asks for, and the presses the furniture takes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/main_view_press.h"
#include "editor/view/editor_scroll_bars.h"
#include "editor/hover_status_texts.h"
#include "editor/mouse_cursor.h"
#include "editor/view/rulers.h"
#include "editor/view/scale_markers.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/effects/temporal_effect_edit.h"
#include "editor/view/time_grid_snap.h"
#include "editor/title_bar.h"
#include "gui/view_furniture_click.h"
#include "editor/view/view_furniture_hover.h"
#include "editor_song_fixture.h"
#include "gui/toolkit/lower_band.h"
#include "gui/popup_menu.h"
#include "gui/side_panel_pointer.h"
#include "platform/system_string.h"
#include "editor/view/view_settings.h"
#include "scripting/events/script_windows.h"
#include "storage/fep_list.h"

namespace {

// Places the pointer at chosen points of the view and checks which piece of furniture reports
// itself, which cursor follows and what a press there does. The hover tests go through Hover,
// which clears the old state and then fills ViewHover, HoverBarLine, HoverScaleLabel and
// PointerTime. ChooseMouseCursor and ViewFurnitureClick read that shared state, so it has to be in
// place before they are called. Some tests write the hover fields by hand instead, to reach one
// rule without depending on the layout. The view stands unscrolled at 128 points a second, with
// bar lines every 2 s.
constexpr int32_t kBarRulerY = kMenuBarBottom + 30;  // inside the bar ruler band (bottom + 18 .. + 41)
constexpr int32_t kLoopBandY = kMenuBarBottom + 5;   // inside the upper band (bottom .. + 17)
constexpr int32_t kLowerRowY = 665;  // the lower band's ruler row

}  // namespace

class ViewFurniture : public EditorSong {
protected:
    void SetUp() override {
        EditorSong::SetUp();
        MakeNotes({{1.0f, 0.5f, false}});
        saved[0] = PitchScrollBarRect;
        saved[1] = TimeScrollBarRect;
        saved[2] = LowerBandRect;
        // Empty scroll bar rectangles keep the bars from taking the pointer at the points tested.
        PitchScrollBarRect = TimeScrollBarRect = Rect32{};
        // Rect32 lists top, left, bottom and right, so the band covers y 660 to 700 across the
        // whole width, and kLowerRowY lies 5 points into it.
        LowerBandRect = Rect32{660, 0, 700, 1000};
        savedTopMargin = ViewTopMargin;
        ScaleRowLabels.count = MarkerLabels.count = 0;
        Reset();
    }
    void TearDown() override {
        PitchScrollBarRect = saved[0];
        TimeScrollBarRect = saved[1];
        LowerBandRect = saved[2];
        ScaleRowLabels.count = MarkerLabels.count = 0;
        ScriptControlId = -1;
        DockAreaHeight = 0;
        TitleBarShown = 1;
        TitleBarLayout();
        // The title bar's layout puts the menu bar's height above the rulers; the other tests' views
        // start at the margin they found.
        ViewTopMargin = savedTopMargin;
        Reset();
        EditorSong::TearDown();
    }
    // The reset also writes a menu value through its first argument, which the tests have no use
    // for.
    static void Reset() {
        int32_t menu = 0;
        ResetViewHoverState(&menu, true);
    }
    // Clears the state first, so that a flag found set afterwards comes from this position and not
    // from an earlier one. Returns whether the furniture took the pointer; false leaves it to the
    // notes.
    static bool Hover(int32_t x, int32_t y) {
        Reset();
        return ViewFurnitureHover(x, y, 3, 0);
    }
    static int32_t X(double t) { return static_cast<int32_t>(t * 128.0) + MainAreaLeft(true); }
    // A temporal effect box of the current Fep under the pointer, on its hit part.
    static void HoverEffect(uint32_t part) {
        TemporalEffectAnchor = NoTemporalEffectPoint();
        TemporalEffectAnchor.fepId = 1;
        TemporalEffectAnchor.noteIndex = 0;
        TemporalEffectAnchor.hitPart = part;
    }
    // Writes the loop range straight into the current Fep's entry, so CurrentFep must be a valid
    // index. Negative times stand for no range.
    static void SetLoop(float a, float b) {
        FepListEntries[CurrentFep].selStart = a;
        FepListEntries[CurrentFep].selEnd = b;
    }

    Rect32 saved[3]{};
    int32_t savedTopMargin = 0;
};

TEST_F(ViewFurniture, ThePointerFindsTheFurnitureUnderIt) {
    SetLoop(1.0f, 3.0f);
    ScaleRowLabels.count = 1;
    // The label covers y 657 to 677 and x 5 to 120, so in the same row x 60 lies on it and x 400
    // beside it. Its bar is -1, while the hover reports the label's index, 0.
    ScaleRowLabels.entries[0] = RulerLabel{-1, Rect32{657, 5, 677, 120}};
    struct Case {
        std::string name;
        int32_t x, y;
        bool taken;
        int32_t barLine;
        uint8_t FurnitureHover::*flag;  // the flag expected set, or null
        int32_t scaleLabel;
    };
    const int32_t bar = X(2.0);  // bar line 0
    const std::vector<Case> cases = {
        {"7 points left of a bar line", bar - 7, kBarRulerY, true, 0, nullptr, -1},
        {"on a bar line", bar, kBarRulerY, true, 0, nullptr, -1},
        {"6 points right of a bar line", bar + 6, kBarRulerY, true, -1, &FurnitureHover::topSection, -1},
        {"the loop's start", X(1.0), kLoopBandY, true, -1, &FurnitureHover::loopFrom, -1},
        {"inside the loop", X(2.0), kLoopBandY, true, -1, &FurnitureHover::loopRange, -1},
        {"the loop's end", X(3.0), kLoopBandY, true, -1, &FurnitureHover::loopTo, -1},
        {"a scale label", 60, kLowerRowY, true, -1, &FurnitureHover::levelSection, 0},
        {"the lower ruler row", 400, kLowerRowY, true, -1, &FurnitureHover::topSection, -1},
        {"the keyboard", 30, 300, true, -1, &FurnitureHover::keyboard, -1},
        {"the notes", 400, 300, false, -1, nullptr, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hover(c.x, c.y), c.taken) << c.name << ": taken by the furniture";
        EXPECT_EQ(HoverBarLine, c.barLine) << c.name << ": the hovered bar line";
        EXPECT_EQ(HoverScaleLabel, c.scaleLabel) << c.name << ": the hovered scale label";
        if (c.flag != nullptr) {
            EXPECT_EQ(ViewHover.*c.flag, 1) << c.name << ": its hover flag";
        }
    }
    // The table checks only the expected flag of each case, so the absence of the neighbouring one
    // is checked here.
    Hover(X(1.0), kLoopBandY);
    EXPECT_EQ(ViewHover.loopTo, 0) << "the loop's start also hovered its end";
    Hover(bar + 20, kBarRulerY);
    // The pointer time counts one point more than the distance from time 0: 20 points right of the
    // bar line at 2 s gives (276 + 1) / 128 = 2.164 s.
    EXPECT_FLOAT_EQ(PointerTime, (bar + 20 - X(0.0) + 1) / 128.0f) << "the pointer time over the bar ruler";
}

TEST_F(ViewFurniture, TheFepScriptStripPushesTheRulersDownAndTakesThePointer) {
    DockAreaHeight = 30;
    // The layout works out ViewTopMargin from the dock height, so it has to run after each change
    // of DockAreaHeight. The 42 points added below the strip are the rulers.
    TitleBarLayout();
    EXPECT_EQ(ViewTopMargin, kMenuBarBottom + 30 + 42)
        << "the pitch area does not start below the strip and the rulers";
    Rect32 strip{};
    ScriptStripRect(&strip, true);
    EXPECT_EQ(strip.top, kMenuBarBottom) << "the strip does not start under the menu bar";
    EXPECT_EQ(strip.bottom, kMenuBarBottom + 30) << "the strip does not have the docked windows' height";
    EXPECT_TRUE(Hover(400, 40)) << "the strip did not take the pointer";
    EXPECT_EQ(ViewHover.scriptStrip, 1);
    EXPECT_EQ(ChooseMouseCursor(), kCursorArrowChoice) << "the strip does not show the arrow";
    SetLoop(1.0f, 3.0f);
    // The loop band and the bar ruler are now 30 points lower, so the usual test heights are
    // shifted by the strip's height.
    EXPECT_TRUE(Hover(X(2.0), kLoopBandY + 30));
    EXPECT_EQ(ViewHover.loopRange, 1) << "the loop section did not move down with the strip";
    EXPECT_EQ(ViewHover.scriptStrip, 0);
    Hover(X(2.0), kBarRulerY + 30);
    EXPECT_EQ(HoverBarLine, 0) << "the bar ruler did not move down with the strip";
    DockAreaHeight = 0;
    TitleBarLayout();
    EXPECT_EQ(ViewTopMargin, kMenuBarBottom + 42);
    EXPECT_FALSE(Hover(400, 300)) << "without a strip the notes area took the pointer";
    // The window manager draws the title bar: hovering the view's top takes nothing, unless the
    // title bar is switched off.
    EXPECT_FALSE(TitleBarHover(400, 5, 3)) << "the window manager's title bar was hovered";
    // With the title bar off the same call reports the pointer as taken, although nothing is drawn
    // there to hover.
    TitleBarShown = 0;
    EXPECT_TRUE(TitleBarHover(400, 5, 3)) << "with no title bar the hover is not taken at once";
    TitleBarShown = 1;
}

TEST_F(ViewFurniture, AHoveredBarLineShowsItsTimeInTheStatus) {
    Hover(X(4.0), kBarRulerY);
    ASSERT_EQ(HoverBarLine, 1);
    EXPECT_EQ(WideToUtf8(HoverReadout.firstValue), "0:04.00") << "the bar line's time is not in the status";
    ShowBarLines = 0;
    Hover(X(4.0), kBarRulerY);
    EXPECT_EQ(HoverBarLine, -1) << "a hidden bar line was hovered";
}

TEST_F(ViewFurniture, TheCursorFollowsTheRules) {
    struct Case {
        std::string name;
        // A plain function pointer is enough because the setters capture nothing and work on
        // globals only.
        void (*set)();
        int32_t cursor;
    };
    // Rows that set two states show which one wins: a bar line over the level section, the loop
    // section over a script in control, and a panel press over a note's edge. A loop end that lies
    // before its start gets the cursor of the bare loop section instead of the handle's.
    const std::vector<Case> cases = {
        {"keyboard grip", [] { ViewHover.keyboardGrip = 1; }, kCursorRowNorthSouth},
        {"loop range", [] { ViewHover.loopSection = ViewHover.loopRange = 1; }, kCursorRowWestEast},
        {"loop start", [] { ViewHover.loopSection = ViewHover.loopFrom = 1; }, kCursorRowLineWestEast},
        {"loop end", [] { ViewHover.loopSection = ViewHover.loopTo = 1; }, kCursorRowLineWestEast},
        {"loop end before its start",
         [] {
             ViewHover.loopSection = ViewHover.loopTo = 1;
             FepListEntries[CurrentFep].selStart = 3.0f;
             FepListEntries[CurrentFep].selEnd = 2.0f;
         },
         kCursorRowLineEast},
        {"loop section", [] { ViewHover.loopSection = 1; }, kCursorRowLineEast},
        {"keyboard", [] { ViewHover.keyboard = 1; }, kCursorRowZoomPitch},
        {"top section", [] { ViewHover.topSection = 1; }, kCursorRowZoomTime},
        {"scroll bar", [] { TimeScrollBarPart = 1; }, kCursorArrowChoice},
        {"thumb drag", [] { DragAction = kDragTimeThumb; }, kCursorArrowChoice},
        {"level section", [] { ViewHover.levelSection = 1; }, kCursorArrowChoice},
        {"level section over a bar line", [] { ViewHover.levelSection = 1; HoverBarLine = 2; }, kCursorRowWestEast},
        {"a script in control", [] { ScriptControlId = 3; ScriptPointer = 13; }, 13},
        {"a script in control, loop section",
         [] {
             ScriptControlId = 3;
             ViewHover.loopSection = 1;
         },
         kCursorRowLineEast},
        {"bar line", [] { HoverBarLine = 1; }, kCursorRowWestEast},
        {"an effect box's edge", [] { HoverEffect(4); }, kCursorRowWestEast},
        {"an effect box's top band", [] { HoverEffect(1); }, kCursorRowNorthSouth},
        {"an effect box's body", [] { HoverEffect(0); }, kCursorArrowChoice},
        {"a panel press over a note's edge",
         [] {
             HoverNote = 0;
             HoverEndEdge = 1;
             PanelDrag = std::make_unique<PanelDragRecord>();
         },
         kCursorArrowChoice},
        {"a note's edge", [] { HoverNote = 0; HoverEndEdge = 1; }, kCursorRowWestEast},
        {"a note's middle", [] { HoverNote = 0; }, kCursorArrowChoice},
        {"draw pitch", [] { EditMode = kEditModeDrawPitch; }, kCursorRowDrawPitch},
        {"unpitched", [] { EditMode = kEditModeUnpitched; }, kCursorRowEditUnpitched},
        {"join", [] { EditMode = kEditModeJoin; }, kCursorRowJoiner},
        {"split", [] { EditMode = kEditModeSplit; }, kCursorRowCutter},
        {"waveform", [] { EditMode = kEditModeWaveform; }, kCursorKeepChoice},
    };
    for (const Case& c : cases) {
        // The hover reset is followed by setting the note hover, edit mode, drag, script, effect
        // and panel states by hand, so that no case inherits them from the one before.
        Reset();
        SetLoop(1.0f, 3.0f);
        HoverNote = -1;
        HoverStartEdge = HoverEndEdge = 0;
        EditMode = kEditModeMoveResize;
        DragAction = 0;
        ScriptControlId = -1;
        TemporalEffectAnchor = NoTemporalEffectPoint();
        PanelDrag.reset();
        // Runs after SetLoop, because the case with the end before the start overwrites the range.
        c.set();
        EXPECT_EQ(ChooseMouseCursor(), c.cursor) << c.name;
    }
    TemporalEffectAnchor = NoTemporalEffectPoint();
    PanelDrag.reset();
    DragAction = 0;
    EditMode = kEditModeMoveResize;
    Reset();
    const int32_t current = CurrentFep;
    const int32_t track = DLCurrentTrack;
    // Both indexes go to -1 together, as with nothing open. The check below is an EXPECT, so the
    // lines that restore them run even if it fails.
    CurrentFep = DLCurrentTrack = -1;
    EXPECT_EQ(ChooseMouseCursor(), kCursorArrowChoice) << "without a Fep the cursor is not the arrow";
    CurrentFep = current;
    DLCurrentTrack = track;
}

TEST_F(ViewFurniture, ASecondaryClickInTheTopSectionMovesThePlayPositionToTheSnappedTime) {
    Select({0});
    // Truncated, this is 371 points from time 0, far from the bar lines at 256 and 512, so the top
    // section is hovered and not a bar line.
    const int32_t x = X(2.9);
    ASSERT_TRUE(Hover(x, kBarRulerY));
    ASSERT_EQ(ViewHover.topSection, 1);
    // Repeats the pointer time by hand, (371 + 1) / 128 = 2.90625 s, and then snaps it, so the
    // test holds whatever grid the snapping picks.
    float expected = (x - X(0.0) + 1) / 128.0f;
    SnapTimeToGrid(&expected, 0, true, -1, nullptr, false);
    EXPECT_TRUE(ViewFurnitureClick(x, kBarRulerY, false, true, 3)) << "the top section did not take the click";
    EXPECT_EQ(NoteSelectionSet->count, 0u) << "the notes stayed selected";
    // The play position is a selection without notes whose start and end are equal.
    EXPECT_FLOAT_EQ(NoteSelectionSet->start, expected) << "the play position is not the snapped time";
    EXPECT_FLOAT_EQ(NoteSelectionSet->end, expected);
    EXPECT_TRUE(IsPopupMenuOpen()) << "the ruler's menu did not open";
    // The same press is sent twice: the first one only closes the menu and is used up by that, the
    // second one reaches the notes.
    EXPECT_TRUE(ViewFurnitureClick(X(1.0), 300, false, false, 3)) << "the press that closes the menu went on";
    EXPECT_FALSE(IsPopupMenuOpen()) << "a press elsewhere left the menu open";
    EXPECT_FALSE(ViewFurnitureClick(X(1.0), 300, false, false, 3)) << "a press on the notes was taken";
}

TEST_F(ViewFurniture, AScaleLabelOpensTheKeyAndScaleMenuForItsBar) {
    ScaleRowLabels.count = 1;
    // The label's index is 0 but its bar is 3, so the check below can tell whether the menu took
    // the bar from the label or mistook the index for it. The click at (210, 505) lies inside the
    // rectangle.
    ScaleRowLabels.entries[0] = RulerLabel{3, Rect32{500, 200, 512, 260}};
    HoverScaleLabel = 0;
    EXPECT_TRUE(ViewFurnitureClick(210, 505, false, false, 3));
    EXPECT_TRUE(IsPopupMenuOpen()) << "the key and scale menu did not open";
    int32_t bar = -1;
    EXPECT_TRUE(SelectedScaleMarkerBar(&bar));
    EXPECT_EQ(bar, 3) << "the menu edits another bar than the label's";
    // An open menu must outrank a hover state that has a cursor of its own. Once the menu is
    // closed, the flag still set here decides again.
    ViewHover.topSection = 1;
    EXPECT_EQ(ChooseMouseCursor(), kCursorArrowChoice) << "an open popup menu does not show the arrow";
    ClosePopupMenu();
    EXPECT_NE(ChooseMouseCursor(), kCursorArrowChoice) << "the top section's cursor did not come back";
    // The labels and the selected marker are globals, so they are cleared before the next test can
    // see them.
    ScaleRowLabels.count = 0;
    HoverScaleLabel = -1;
    SelectedScaleMarker = -1;
}

TEST_F(ViewFurniture, WithoutAFepTheEmptyViewsButtonsTakeThePointer) {
    const int32_t fep = CurrentFep;
    const int32_t track = DLCurrentTrack;
    CurrentFep = DLCurrentTrack = -1;
    Rect32 open{};
    // Only the open button's rectangle is asked for; the record button is found from it, 40 points
    // left of its left edge.
    EmptyViewButtonsRect(&open, false);
    EXPECT_TRUE(Hover(open.left + 5, open.top + 5));
    EXPECT_EQ(ViewHover.openButton, 1) << "the open button is not under the pointer";
    EXPECT_TRUE(Hover(open.left - 40, open.top + 5));
    EXPECT_EQ(ViewHover.recordButton, 1) << "the record button left of it is not under the pointer";
    EXPECT_TRUE(Hover(open.right + 40, open.top + 5)) << "the empty view let the pointer through to notes";
    // The sum is 0 only if both flags are, while the pointer is still taken: the empty view has no
    // notes to pass it on to.
    EXPECT_EQ(ViewHover.openButton + ViewHover.recordButton, 0) << "a button hovered away from both";
    CurrentFep = fep;
    DLCurrentTrack = track;
}

TEST_F(ViewFurniture, ADragInTheLoopSectionMovesAnEdgeTheRangeOrStartsANewRange) {
    struct Case {
        std::string name;
        float a, b;
        double at;
        uint32_t drag;
    };
    // With a range present the drag depends on the part pressed. Without one, a press starts an
    // empty range at the pointer and drags its end, hence the same drag as for the end handle.
    const std::vector<Case> cases = {
        {"the start handle", 1.0f, 3.0f, 1.0, kDragRangeStart},
        {"the end handle", 1.0f, 3.0f, 3.0, kDragRangeEnd},
        {"the range's body", 1.0f, 3.0f, 2.0, kDragRangeMove},
        {"no range yet", -1.0f, -1.0f, 2.0, kDragRangeEnd},
    };
    for (const Case& c : cases) {
        SetLoop(c.a, c.b);
        DragAction = 0;
        // The press record holds y with the opposite sign to the hover calls. No Hover comes
        // before it, so the press has to find the part under the pointer itself.
        const PressRecord press{X(c.at), -kLoopBandY, PressDragStart, -1};
        EditorOnMouseDown(&press, kMainViewKind);
        EXPECT_EQ(DragAction, c.drag) << c.name << ": the drag started";
        if (c.a < 0.0f) {
            // A tolerance of 0.01 s leaves room for one point, which is 1 / 128 = 0.0078 s. Start
            // and end must still be exactly equal.
            EXPECT_NEAR(FepListEntries[CurrentFep].selStart, 2.0f, 0.01f) << "the new range does not start at the pointer";
            EXPECT_EQ(FepListEntries[CurrentFep].selStart, FepListEntries[CurrentFep].selEnd);
        }
        DragAction = 0;
    }
}
