// The editing view's scroll bars: where the thumbs sit for the whole track, a tiny span, a span at the
// end and the frequency range of EditMode 64; the time thumb's drag across the bar; the page click's
// glide; the pitch bar's page click; the layout against the lower band and the collapsed loop drop area.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "editor/drag/drag_action.h"
#include "editor/edit_modes.h"
#include "gui/main_view_press.h"
#include "editor/view/editor_client_rect.h"
#include "editor/view/editor_scroll_bars.h"
#include "gui/menu_bar_layout.h"
#include "editor/loop_drop_area.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/view/smooth_view_motion.h"
#include "gui/toolkit/lower_band.h"
#include "note_image_fixture.h"
#include "scripting/events/script_windows.h"

class EditorScrollBars : public NoteImageTrack {
protected:
    void SetUp() override {
        NoteImageTrack::SetUp();
        SmoothScrollCancel();
        saved = {TimeScrollBarRect, TimeScrollThumbRect, PitchScrollBarRect, PitchScrollThumbRect};
        savedMode = EditMode;
        for (int i = 0; i < 2; ++i) {
            savedRanges[i] = ViewTimeRange[i];
            savedRanges[2 + i] = ViewFreqRange[i];
            savedRanges[4 + i] = ViewPitchRange[i];
            savedRanges[6 + i] = FullFreqRange[i];
            savedRanges[8 + i] = FullPitchRange[i];
        }
        TimeScrollBarRect = Rect32{700, 0, 716, 1000};
        TimeScrollThumbRect = Rect32{704, 0, 712, 1000};
        PitchScrollBarRect = Rect32{0, 984, 508, 1000};
        PitchScrollThumbRect = Rect32{0, 988, 508, 996};
    }
    void TearDown() override {
        SmoothScrollCancel();
        TimeScrollBarRect = saved[0];
        TimeScrollThumbRect = saved[1];
        PitchScrollBarRect = saved[2];
        PitchScrollThumbRect = saved[3];
        EditMode = savedMode;
        for (int i = 0; i < 2; ++i) {
            ViewTimeRange[i] = savedRanges[i];
            ViewFreqRange[i] = savedRanges[2 + i];
            ViewPitchRange[i] = savedRanges[4 + i];
            FullFreqRange[i] = savedRanges[6 + i];
            FullPitchRange[i] = savedRanges[8 + i];
        }
        NoteImageTrack::TearDown();
    }

private:
    std::array<Rect32, 4> saved{};
    uint32_t savedMode = 4;
    float savedRanges[10] = {};
};

TEST_F(EditorScrollBars, TimeThumbsSpanTheirShareOfTheBarAndNeverShrink) {
    // A 100 s track of 10 ms frames (10,000 frames) on a bar from 0 to 1000.
    struct Row {
        const char* name;
        float start;
        float end;
        int32_t left;
        int32_t right;
    };
    const Row kRows[] = {
        {"the whole track fills the bar less 4 at each end", 0.0f, 100.0f, 4, 996},
        {"a tiny span gets a 48-point thumb", 50.0f, 50.01f, 498, 546},
        {"a span at the end is shifted left, not shortened", 99.9f, 100.0f, 948, 996},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ViewTimeRange[0] = row.start;
        ViewTimeRange[1] = row.end;
        UpdateScrollBarThumbs();
        EXPECT_EQ(TimeScrollThumbRect.left, row.left) << "the thumb starts in the wrong place";
        EXPECT_EQ(TimeScrollThumbRect.right, row.right) << "the thumb ends in the wrong place";
    }
}

TEST_F(EditorScrollBars, ThePitchThumbFollowsFrequenciesInUnpitchedMode) {
    FullFreqRange[0] = 100.0f;
    FullFreqRange[1] = 1100.0f;
    FullPitchRange[0] = 24.0f;
    FullPitchRange[1] = 97.0f;
    ViewFreqRange[0] = 600.0f;  // the upper half of the frequencies
    ViewFreqRange[1] = 1100.0f;
    ViewPitchRange[0] = 24.0f;  // every pitch
    ViewPitchRange[1] = 97.0f;
    struct Row {
        const char* name;
        uint32_t mode;
        int32_t bottom;
    };
    const Row kRows[] = {{"EditMode 64 uses the frequencies", 64, 254}, {"EditMode 4 uses the pitches", 4, 504}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EditMode = row.mode;
        UpdateScrollBarThumbs();
        EXPECT_EQ(PitchScrollThumbRect.bottom, row.bottom) << "the pitch thumb's low end is in the wrong place";
        EXPECT_EQ(PitchScrollThumbRect.top, 44) << "the pitch thumb's high end is in the wrong place";
    }
}

TEST_F(EditorScrollBars, DraggingTheThumbTheBarLengthScrollsTheWholeTrack) {
    const float trackWidth = ViewZoomX * 32.0f * 100.0f;
    struct Row {
        const char* name;
        int32_t origin;
        int32_t distance;
        bool raw;
        float scroll;
    };
    const Row kRows[] = {
        {"the bar less 4 is the track's width", 0, 996, false, trackWidth},
        {"past the end stops at the width", 100, 2000, false, trackWidth},
        {"back past the start stops at 0", 300, -996, false, 0.0f},
        {"a raw distance is taken as pixels", 300, 25, true, 325.0f},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        TimeThumbDragOrigin = row.origin;
        DragTimeThumb(row.distance, row.raw);
        EXPECT_FLOAT_EQ(ViewScrollX, row.scroll) << "the thumb drag scrolled to the wrong place";
    }
}

TEST_F(EditorScrollBars, APageClickGlidesOneEditingWidth) {
    Rect32 area{};
    EditorClientRect(&area, 1);
    const float page = static_cast<float>(area.right - area.left);
    ASSERT_GT(page, 1.0f) << "the fixture's editing area is empty";
    ViewScrollX = 2000.0f;
    EXPECT_TRUE(ScrollBarClick(kTimeScrollBar, 2)) << "a click left of the thumb was not handled";
    EXPECT_EQ(SmoothScrollState.duration, 100) << "a page click is not a one-second approach";
    EXPECT_FLOAT_EQ(SmoothScrollState.to, 2000.0f - page) << "a page click left does not go back one width";
    SmoothScrollStep(true);
    EXPECT_TRUE(ScrollBarClick(kTimeScrollBar, 3)) << "a click right of the thumb was not handled";
    EXPECT_FLOAT_EQ(SmoothScrollState.to, 2000.0f) << "a page click right does not go on one width";
    EXPECT_FALSE(ScrollBarClick(kTimeScrollBar, 0)) << "a click beside the bar was taken";
}

TEST_F(EditorScrollBars, TheLayoutSitsOnTheLowerBandAndTheDropAreaIsALine) {
    LayoutEditorScrollBars();
    ASSERT_TRUE(LayoutLoopDropArea());
    EXPECT_EQ(PitchScrollBarRect.right - PitchScrollBarRect.left, 16) << "the pitch bar is not 16 wide";
    EXPECT_EQ(PitchScrollBarRect.top, kMenuBarBottom) << "the pitch bar does not start under the menu bar";
    DockAreaHeight = 30;
    LayoutEditorScrollBars();
    DockAreaHeight = 0;
    EXPECT_EQ(PitchScrollBarRect.top, kMenuBarBottom + 30) << "the pitch bar does not start under the FepScript strip";
    LayoutEditorScrollBars();
    EXPECT_EQ(TimeScrollBarRect.bottom, LowerBandRect.bottom - 5) << "the time bar does not end 5 above the band";
    EXPECT_EQ(TimeScrollBarRect.right, PitchScrollBarRect.left) << "the time bar runs under the pitch bar";
    EXPECT_EQ(EditorAreaRight(), PitchScrollBarRect.left) << "the editing area does not end at the pitch bar";
    EXPECT_EQ(LoopDropAreaRect.top, LowerBandRect.top - 3) << "the drop area is not 3 above the lower band";
    EXPECT_EQ(LoopDropAreaRect.bottom, LoopDropAreaRect.top) << "the drop area has a height";
    EXPECT_EQ(LoopDropAreaRect.right - LoopDropAreaRect.left, 1280) << "the drop area does not span the view";
    EXPECT_FALSE(LoopDropAreaHover(100, LoopDropAreaRect.top)) << "a pointer on the line counted as over the area";
    EXPECT_FALSE(LoopDropAreaDrop()) << "ending a note drag dropped onto the collapsed area";
}

TEST_F(EditorScrollBars, APressInTheBarBesideTheThumbReachesThePageGlide) {
    LayoutEditorScrollBars();
    ViewTimeRange[0] = 40.0f;
    ViewTimeRange[1] = 50.0f;
    UpdateScrollBarThumbs();
    ASSERT_GT(TimeScrollThumbRect.left, TimeScrollBarRect.left + 10)
        << "the fixture's thumb is not clear of the bar's start";
    Rect32 area{};
    EditorClientRect(&area, 1);
    ViewScrollX = 5000.0f;
    const int32_t y = (TimeScrollBarRect.top + TimeScrollBarRect.bottom) / 2;
    const PressRecord press{TimeScrollBarRect.left + 5, -y, PressButtonDown, -1};
    EditorOnMouseDown(&press, kMainViewKind);
    EXPECT_EQ(TimeScrollBarPart, 2u) << "the press was not found left of the thumb";
    ASSERT_TRUE(SmoothScrollActive()) << "a press beside the thumb started no glide";
    EXPECT_FLOAT_EQ(SmoothScrollState.to, 5000.0f - static_cast<float>(area.right - area.left))
        << "the glide does not go back one editing width";
    EXPECT_EQ(DragAction, kDragNone) << "a page press started a drag";
}

TEST_F(EditorScrollBars, APitchPageClickScrollsThePitchViewOneAreaHeight) {
    Rect32 area{};
    EditorClientRect(&area, 1);
    const float page = static_cast<float>(std::max(1, area.bottom - area.top));
    const int32_t height = PitchAxisLayout().height;
    ASSERT_GT(height, 0) << "the fixture's pitch axis is empty";
    FullPitchRange[0] = 24.0f;
    FullPitchRange[1] = 97.0f;
    struct Case {
        uint32_t part;
        float low;  // the visible range's low pitch afterwards
        const char* what;
    };
    const float shift = 10.0f / static_cast<float>(height) * page;
    ASSERT_LT(50.0f + shift, 97.0f) << "the fixture's page would pass the top of the axis";
    const Case cases[] = {
        {2, 40.0f + shift, "a click above the thumb scrolls up one page"},
        {3, std::max(24.0f, 40.0f - shift), "a click below it scrolls down, not past the axis' bottom"},
    };
    for (const Case& c : cases) {
        ViewPitchRange[0] = 40.0f;
        ViewPitchRange[1] = 50.0f;
        EXPECT_TRUE(ScrollBarClick(kPitchScrollBar, c.part)) << c.what;
        EXPECT_NEAR(ViewPitchRange[0], c.low, 0.01f) << c.what;
        EXPECT_NEAR(ViewPitchRange[1] - ViewPitchRange[0], 10.0f, 0.01f) << c.what << ": the span changed";
    }
}
