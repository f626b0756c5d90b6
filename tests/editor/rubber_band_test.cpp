// Rubber-band drags fed to the press handler and the band's move and end callbacks over a fixture
// track: flat and tall drags with and without Shift, Shift pressed mid-drag, Option flipping a box's
// widened range to the raw one at once, the unpitched mode, additive (Command) bands that toggle notes,
// a band dragged left of 0 s, auto-scroll at the right edge, and Escape ending a band.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "../document/note_set_fixture.h"
#include "app/general_settings.h"
#include "editor/view/view_geometry.h"
#include "document/selection/selection.h"
#include "document/selection/selection_view_state.h"
#include "document/tracks/track_extent.h"
#include "document/view_ranges.h"
#include "editor/drag/drag_action.h"
#include "editor/edit_modes.h"
#include "gui/main_view_press.h"
#include "editor/escape_key.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/drag/press_state.h"
#include "editor/drag/rubber_band.h"
#include "editor/view/view_options.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_scroll_state.h"
#include "editor/view/view_settings.h"
#include "held_modifiers.h"
#include "platform/window_calls.h"
#include "platform/window_changes.h"

namespace {

// The note area's left edge with the keyboard strip shown and no docked panel.
constexpr int32_t kBandLeft = 57;
// Goes with the ViewZoomX of 4 that SetUp sets: 4 times 32 pixels is 128 pixels a second. If one
// changes, the other has to follow, or X() no longer hits the times it is given.
constexpr float kBandPixelsPerSecond = 128.0f;

class RubberBand : public NoteSetFixture {
protected:
    // Fixes the view state that turns pixels into times and pitches: a view 1000 wide and 700
    // high, zoom 4 and no scroll. The base SetUp runs first, and the drag state is cleared last so
    // that a press starts from nothing.
    void SetUp() override {
        NoteSetFixture::SetUp();
        StoredViewBounds = Rect32{0, 0, 700, 1000};
        ShowKeyboard = 1;
        ViewZoomX = 4.0f;
        ViewScrollX = 0.0f;
        // Leaves room for the edge test, whose two moves ask for 64 pixels of scroll in all.
        ViewScrollMaxX = 2480;
        ViewFreqRange[0] = 20.0f;
        ViewFreqRange[1] = 4434.0f;
        GeneralSettings.outputDragMode = 1;
        FineDragSelections = false;
        DragAction = 0;
        HoverNote = -1;
        SetDragHandlers(nullptr, nullptr);
    }
    // Ends a band that a failed test left active and drops a scroll still under way before the
    // base fixture is torn down. The state is global and would otherwise reach the next test.
    void TearDown() override {
        RubberBandActive = 0;
        DragAction = 0;
        SetDragHandlers(nullptr, nullptr);
        StoredViewBounds = Rect32{};
        SmoothScrollState = kSmoothScrollIdle;
        ViewScrollX = 0.0f;
        NoteSetFixture::TearDown();
    }

    // Pitched notes at 1..2, 3..4 (220 Hz), a percussion note at 3.2..3.6 and a 880 Hz note at 5..6.
    static void Song() {
        // The order of the notes gives the indices the tests expect: a is 0, b is 1, drum is 2 and
        // high is 3. The drum lies inside b's time span, so a box over b has to decide about both.
        FixtureTrack table;
        FixtureNote a{1.0f, 2.0f};
        a.frames = 100;
        FixtureNote b{3.0f, 4.0f};
        b.frames = 100;
        FixtureNote drum{3.2f, 3.6f};
        drum.frames = 40;
        drum.percussion = true;
        FixtureNote high{5.0f, 6.0f};
        high.frames = 100;
        high.fundamental = 880.0f;
        table.notes = {a, b, drum, high};
        DLTrackRecomputeExtent(AddTrack(table));
    }

    // The pixel for a time at scroll 0 only: 0.5 s gives 56 + 64 = 120. Rounding moves a point by
    // up to half a pixel, about 0.004 s, which is why band times are compared within 0.02 s.
    static int32_t X(float t) { return kBandLeft - 1 + static_cast<int32_t>(std::lround(t * kBandPixelsPerSecond)); }
    static int32_t Y(float f) { return FreqToY(PitchAxisLayout(), f); }

    // A press and its drag start at the point, then the band's moves through the points.
    static void Drag(int32_t x, int32_t y, const std::vector<std::pair<int32_t, int32_t>>& points) {
        // Press records carry y negated, whereas the mouse position in MoveTo takes it as it is.
        // The button-down and the drag start are two records at one point, and the band is active
        // only after the second.
        PressRecord press{x, -y, PressButtonDown, -1};
        EditorOnMouseDown(&press, kMainViewKind);
        PressRecord start{x, -y, PressDragStart, -1};
        EditorOnMouseDown(&start, kMainViewKind);
        // A failure here leaves only this helper: the moves are skipped, but the calling test goes
        // on with its own checks.
        ASSERT_EQ(RubberBandActive, 1) << "a drag from empty space starts a rubber band";
        for (const auto& [px, py] : points) MoveTo(px, py);
    }
    static void MoveTo(int32_t x, int32_t y) {
        // Moves are handled at most every 5 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(6));
        // Point takes the vertical coordinate first. The position must be set before the call,
        // since RubberBandMove has no arguments to bring it in.
        SetMousePosition(Point{static_cast<int16_t>(y), static_cast<int16_t>(x)});
        RubberBandMove();
    }
    static std::vector<uint32_t> Selected() { return Entries(NoteSelectionSet); }
};

TEST_F(RubberBand, DragShapesAndModifiersChooseRangeOrBox) {
    Song();
    struct Case {
        const char* what;
        bool shift;
        float t0, t1;
        float f0, f1;
        std::vector<uint32_t> selected;
        bool rangeOnly;
    };
    // At 128 pixels a second the first two bands are 512 pixels wide and the narrow one 90. Rows
    // 230 to 210 Hz enclose the 220 Hz notes, so Shift yields 0 and 1 but not the drum. The tall
    // box starts at 2.5 s, after note 0 has ended at 2 s.
    const std::vector<Case> cases = {
        {"a flat wide drag selects only time", false, 0.5f, 4.5f, 230.0f, 210.0f, {}, true},
        {"the same drag with Shift selects the notes in the box, without the percussion pass", true, 0.5f, 4.5f,
         230.0f, 210.0f, {0, 1}, false},
        {"a tall drag selects the notes in the box, with percussion in the span", false, 2.5f, 4.5f, 300.0f, 150.0f,
         {1, 2}, false},
        {"a narrow drag is a box even when flat", false, 4.5f, 5.2f, 900.0f, 860.0f, {3}, false},
    };
    for (const Case& c : cases) {
        ResetSets();
        // The arguments are Command, Shift and Option, in that order. The object lives to the end
        // of the loop body, so the keys stay held through the press, the move and the release.
        HeldModifiers keys(false, c.shift, false);
        Drag(X(c.t0), Y(c.f0), {{X(c.t1), Y(c.f1)}});
        RubberBandEnd();
        EXPECT_EQ(Selected(), c.selected) << c.what;
        EXPECT_EQ(ViewRangeSelectionFlag, c.rangeOnly) << c.what;
        EXPECT_EQ(RubberBandActive, 0) << c.what << ": the release ends the band";
        // Only a time-only band is held to its own ends; a box may widen the range to the notes it
        // takes, as the Option test shows.
        if (c.rangeOnly) {
            EXPECT_NEAR(NoteSelectionSet->start, c.t0, 0.02f) << c.what;
            EXPECT_NEAR(NoteSelectionSet->end, c.t1, 0.02f) << c.what;
        }
    }
}

TEST_F(RubberBand, ShiftPressedMidDragTurnsTheRangeIntoABox) {
    Song();
    {
        HeldModifiers none(false, false, false);
        Drag(X(0.5f), Y(230.0f), {{X(4.5f), Y(210.0f)}});
        EXPECT_TRUE(Selected().empty()) << "before Shift the flat drag selects time only";
    }
    HeldModifiers shift(false, true, false);
    // The band goes on from the same press, 13 pixels further right. The modifier callback is not
    // called here, so it is this move that has to notice Shift.
    MoveTo(X(4.6f), Y(210.0f));
    EXPECT_EQ(Selected(), (std::vector<uint32_t>{0, 1})) << "with Shift held the next move selects the box";
    RubberBandEnd();
}

TEST_F(RubberBand, OptionSwitchesAtOnceBetweenWidenedAndRawRange) {
    Song();
    {
        HeldModifiers none(false, false, false);
        // The box covers only 3.3 to 3.5 s, inside both note 1 (3 to 4 s) and the drum (3.2 to 3.6
        // s). The widened range is the span of the two together, 3 to 4 s. Those are note times
        // and not pixels, hence the tighter tolerance.
        Drag(X(3.3f), Y(300.0f), {{X(3.5f), Y(150.0f)}});
        EXPECT_EQ(Selected(), (std::vector<uint32_t>{1, 2}));
        EXPECT_NEAR(NoteSelectionSet->start, 3.0f, 0.001f) << "the range widens to the boxed notes' start";
        EXPECT_NEAR(NoteSelectionSet->end, 4.0f, 0.001f) << "the range widens to the boxed notes' end";
    }
    {
        HeldModifiers option(false, false, true);
        // No move is fed between the key change and the checks, so the modifier callback alone
        // must work out the range again from the band as it stands.
        RubberBandModifierChanged();
        EXPECT_NEAR(NoteSelectionSet->start, 3.3f, 0.02f) << "with Option the range stays the band's own";
        EXPECT_NEAR(NoteSelectionSet->end, 3.5f, 0.02f) << "with Option the range stays the band's own";
    }
    HeldModifiers none(false, false, false);
    RubberBandModifierChanged();
    EXPECT_NEAR(NoteSelectionSet->start, 3.0f, 0.001f) << "releasing Option widens the range again at once";
    RubberBandEnd();
}

TEST_F(RubberBand, UnpitchedModeBoxesEvenFlatDragsAndTakesOnlyPercussion) {
    Song();
    // Has to be set before the press, so that the whole drag runs in this mode.
    EditMode = kEditModeUnpitched;
    HeldModifiers none(false, false, false);
    const int32_t top = 80;
    // The rows are given directly, 80 to 650, and not through Y(). In time the band touches all
    // four notes, so the lone index 2 expected below comes from the mode and not from the band's
    // reach.
    Drag(X(0.5f), top, {{X(5.5f), 650}});
    RubberBandEnd();
    EXPECT_EQ(Selected(), std::vector<uint32_t>{2}) << "the unpitched box takes only the percussion note";
    EXPECT_GT(NoteSelectionSet->upperFrequency, NoteSelectionSet->lowerFrequency)
        << "the unpitched box keeps its frequency band";
}

TEST_F(RubberBand, CommandBandTogglesWhatItCoversOnTopOfTheSelection) {
    Song();
    // Notes 0 and 1 form the selection the band works on. Note 0 ends before the band starts at
    // 2.5 s and must stay; 1 is covered and drops out; 2 and 3 are covered and come in: {0, 1}
    // becomes {0, 2, 3}.
    NoteSelect(0, nullptr, nullptr, false, true, false, kSelectOptionsPlain);
    NoteSelect(1, nullptr, nullptr, false, true, false, kSelectOptionsPlain);
    HeldModifiers command(true, false, false);
    // A tall box over notes 1 (selected), 3 (not) and the percussion note 2 between them.
    Drag(X(2.5f), Y(1000.0f), {{X(5.5f), Y(150.0f)}});
    RubberBandEnd();
    EXPECT_EQ(Selected(), (std::vector<uint32_t>{0, 2, 3}))
        << "an additive band deselects the selected note it covers and adds the others, keeping the rest";
}

TEST_F(RubberBand, BandLeftOfZeroStartsAtZero) {
    Song();
    HeldModifiers none(false, false, false);
    // Pixel 10 would be (10 - 56) / 128, about -0.36 s, so the start must be cut to exactly 0. The
    // drag runs leftwards, which makes the press point the end of the range.
    Drag(X(2.5f), Y(230.0f), {{10, Y(210.0f)}});
    RubberBandEnd();
    EXPECT_EQ(NoteSelectionSet->start, 0.0f) << "a band dragged left of the notes area starts at 0 s";
    EXPECT_NEAR(NoteSelectionSet->end, 2.5f, 0.02f);
}

TEST_F(RubberBand, RightEdgeScrollsBy32PerHandledMove) {
    Song();
    HeldModifiers none(false, false, false);
    // Without points the band starts but has had no move, so the move below is the first to be
    // counted.
    Drag(X(2.5f), Y(230.0f), {});
    // Two pixels short of the view's right edge at 1000. A move only sets the scroll's target;
    // ViewScrollX reaches 32 when the next move comes, which then sets the target to 64.
    MoveTo(998, Y(210.0f));
    EXPECT_FLOAT_EQ(SmoothScrollState.to, 32.0f) << "the first move at the right edge scrolls 32 pixels on";
    MoveTo(998, Y(210.0f));
    EXPECT_FLOAT_EQ(ViewScrollX, 32.0f) << "the next move lands the previous scroll";
    EXPECT_FLOAT_EQ(SmoothScrollState.to, 64.0f) << "and scrolls 32 pixels further";
    RubberBandEnd();
}

TEST_F(RubberBand, EscapeEndsTheBandAndClearsTheSelection) {
    Song();
    HeldModifiers shift(false, true, false);
    // Shift makes this flat drag take notes 0 and 1. Without it the band would select time only
    // and there would be no notes for Escape to clear.
    Drag(X(0.5f), Y(230.0f), {{X(4.5f), Y(210.0f)}});
    ASSERT_FALSE(Selected().empty());
    EscapeKeyCommand();
    EXPECT_EQ(RubberBandActive, 0) << "Escape ends the band";
    EXPECT_TRUE(Selected().empty()) << "Escape clears what the band selected";
    // A negative end stands for no time selection at all, unlike a caret, where start and end are
    // equal.
    EXPECT_LT(NoteSelectionSet->end, 0.0f) << "Escape leaves no time selection";
}

}  // namespace
