// The marks of time ranges over the editing view: the loop range's lines and tab, the selection's cursor
// line and wash, the box of the unpitched edit mode, the play-position line, the miniature marks inside
// the time scroll bar, and the progress of a group's fold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "document/timing/markers.h"
#include "document/notes/note_group_display.h"
#include "document/tracks/track_bin_width.h"
#include "document/tracks/track_extent.h"
#include "editor/view/editor_scroll_bars.h"
#include "editor/play_position_marker.h"
#include "editor/notes/note_image_cache.h"
#include "editor/view/pitch_column_cache.h"
#include "editor/range_overlays.h"
#include "editor/drag/rubber_band.h"
#include "document/selection/selection_view_state.h"
#include "editor/effects/temporal_effect_edit.h"
#include "document/view_ranges.h"
#include "editor_song_fixture.h"
#include "gui/frame_drawing.h"
#include "recorded_shapes.h"
#include "gui/toolkit/lower_band.h"
#include "platform/mutex.h"
#include "storage/fep_list.h"

namespace {

constexpr Rect32 kOverlayView{0, 0, 700, 1000};
constexpr Rect32 kEditRect{0, 0, 700, 1000};
constexpr int32_t kBottom = 660;
constexpr int32_t kOverlayPitchHeight = kBottom - 67;

}  // namespace

class RangeOverlays : public EditorSong {
protected:
    void SetUp() override {
        EditorSong::SetUp();
        MakeNotes({{1.0f, 0.5f, false}});
        savedPitchBar = PitchScrollBarRect;
        PitchScrollBarRect = Rect32{};
        PlayCursorTime = kNoPlayCursor;
    }
    void TearDown() override {
        PitchScrollBarRect = savedPitchBar;
        PlayCursorTime = kNoPlayCursor;
        DragAction = 0;
        RubberBandActive = 0;
        EditorSong::TearDown();
    }
    static void SetLoop(float a, float b) {
        FepListEntries[CurrentFep].selStart = a;
        FepListEntries[CurrentFep].selEnd = b;
    }
    std::vector<Shape> Loop(int32_t mode) {
        const uint32_t before = shapes.count;
        DrawLoopRange(&shapes.count, 128.0, 700, kOverlayView, kEditRect, kOverlayPitchHeight, mode);
        return RecordedShapes::Read(shapes.count, before);
    }
    std::vector<Shape> Selection(bool plays = false, bool preview = false, bool band = false) {
        const uint32_t before = shapes.count;
        DrawSelectionOverlay(&shapes.count, 128.0, 700, kOverlayView, kOverlayPitchHeight, plays, preview, nullptr, band);
        return RecordedShapes::Read(shapes.count, before);
    }
    static int32_t X(double t) { return static_cast<int32_t>(t * 128.0 + MainAreaLeft(true)); }
    // The top alpha of the loop line at time t, -1 when none is drawn there.
    static int32_t LoopLineAlpha(const std::vector<Shape>& shapes, double t) {
        for (const Shape& s : shapes) {
            if (s.Vertical() && static_cast<int32_t>(s.x) == X(t) && s.Rgb() == kLoopBlueRgb) {
                return static_cast<int32_t>(s.AlphaEnd());
            }
        }
        return -1;
    }

    RecordedShapes shapes;
    Rect32 savedPitchBar{};
};

TEST_F(RangeOverlays, LoopLinesShowTheRangeAndBrightenWhileAnEdgeIsHeld) {
    struct Case {
        std::string name;
        float a, b;
        uint32_t drag;
        int32_t startAlpha, endAlpha;
    };
    const std::vector<Case> cases = {
        {"a plain range", 1.0f, 3.0f, 0, 160, 160},
        {"the start dragged", 1.0f, 3.0f, kDragRangeStart, 255, 160},
        {"the end dragged", 1.0f, 3.0f, kDragRangeEnd, 160, 255},
        {"the range moved", 1.0f, 3.0f, kDragRangeMove, 255, 255},
        {"a zero-length range", 2.0f, 2.0f, 0, 255, 255},
        {"no range", -1.0f, -1.0f, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SetLoop(c.a, c.b);
        DragAction = c.drag;
        const std::vector<Shape> drawn = Loop(1);
        EXPECT_EQ(LoopLineAlpha(drawn, c.a), c.startAlpha) << c.name << ": the start line";
        EXPECT_EQ(LoopLineAlpha(drawn, c.b), c.endAlpha) << c.name << ": the end line";
        if (c.a == c.b && c.b >= 0.0f) {
            EXPECT_EQ(drawn.size(), 1u) << "a zero-length range draws one line";
        }
    }
}

TEST_F(RangeOverlays, TheLoopTabIsClippedToTheViewAndRoundedOnlyWhereItEnds) {
    const int32_t left = MainAreaLeft(false);
    // The tab's columns: the top of its leftmost and rightmost column and its extent.
    auto tab = [&] {
        float first = 1e9f, last = -1e9f, firstTop = 0.0f, lastTop = 0.0f;
        for (const Shape& s : Loop(0)) {
            if (s.Rgb() == 0x168AAD) continue;  // the loop section's wash
            if (s.x < first) {
                first = s.x;
                firstTop = s.y;
            }
            if (s.x3 > last) {
                last = s.x3;
                lastTop = s.y3;
            }
        }
        return std::make_tuple(first, last, firstTop, lastTop);
    };
    const float top = static_cast<float>(ViewTopMargin - 42);
    ViewScrollX = 2.0f * 128.0f;  // the view starts at 2 s
    SetLoop(0.0f, 1.0f);
    EXPECT_EQ(std::get<0>(tab()), 1e9f) << "a loop wholly left of the view drew a tab";
    EXPECT_EQ(LoopLineAlpha(Loop(1), 1.0), -1) << "a loop wholly left of the view drew a line";
    SetLoop(1.0f, 4.0f);
    const auto [first, last, firstTop, lastTop] = tab();
    EXPECT_EQ(first, static_cast<float>(kEditRect.left)) << "the tab does not start at the editor's left edge";
    EXPECT_EQ(firstTop, top) << "the tab is rounded at its left although it starts off screen";
    EXPECT_GT(lastTop, top) << "the tab's top-right corner is not rounded";
    EXPECT_NEAR(last, static_cast<float>(X(4.0) + 1), 1.0f) << "the tab does not end at the loop's end";
    (void)left;
}

TEST_F(RangeOverlays, TheSelectionShowsACursorLineOrAWashedRange) {
    NoteSet& s = *NoteSelectionSet;
    // A zero-length selection without notes: a soft cursor line, half strength while the track plays.
    s.count = 0;
    s.start = s.end = 2.0f;
    for (const auto& [plays, alpha] : {std::pair{false, 255u}, std::pair{true, 128u}}) {
        std::vector<Shape> drawn = Selection(plays);
        ASSERT_EQ(drawn.size(), 3u) << "a cursor line is three lines";
        EXPECT_EQ(drawn[0].x, static_cast<float>(X(2.0)));
        EXPECT_EQ(drawn[0].Alpha(), alpha) << "the cursor line's strength while playing is " << plays;
        EXPECT_EQ(drawn[1].Alpha(), alpha / 2) << "the side lines are not at half strength";
    }
    // One selected note with equal start and end: no cursor line.
    s.count = 1;
    s.indexes[0] = 0;
    EXPECT_TRUE(Selection().empty()) << "a one-note selection of zero length drew a cursor line";
    // A time range: the wash from start to end and two opaque edge lines.
    s.count = 0;
    s.start = 1.0f;
    s.end = 3.0f;
    const std::vector<Shape> drawn = Selection();
    ASSERT_EQ(drawn.size(), 3u) << "a time range is a wash and two edge lines";
    EXPECT_EQ(drawn[0].Alpha(), 32u) << "the wash's strength";
    EXPECT_EQ(drawn[0].x, static_cast<float>(X(1.0)));
    EXPECT_EQ(drawn[0].x3, static_cast<float>(X(3.0)));
    EXPECT_EQ(drawn[1].Alpha(), 255u);
    EXPECT_EQ(drawn[2].x, static_cast<float>(X(3.0)));
}

TEST_F(RangeOverlays, TheRubberBandIsFramedOnTheGridAndReachesThePercussionBand) {
    const Rect32 savedBand = LowerBandRect;
    LowerBandRect = Rect32{kBottom, 0, 700, 1000};
    // A box that selected a note.
    NoteSelectionSet->count = 1;
    NoteSelectionSet->indexes[0] = 0;
    NoteSelectionSet->start = 1.0f;
    NoteSelectionSet->end = 1.5f;
    // The frame's four edges: top, bottom, left, right; {x, y, width, height} read back from the quads.
    struct Frame {
        float x, y, w, h;
    };
    auto frames = [](const std::vector<Shape>& drawn) {
        std::vector<Frame> out;
        for (size_t i = 0; i + 3 < drawn.size(); i += 4) {
            out.push_back({drawn[i].x, drawn[i].y, drawn[i].x3 - drawn[i].x, drawn[i + 2].y1 - drawn[i + 2].y});
        }
        return out;
    };
    auto contentX = [](double t) { return static_cast<int64_t>(std::lround(t * 128.0 + MainAreaLeft(true))); };
    RubberBandActive = 1;
    RubberBandAnchor = {contentX(2.03), 150};
    RubberBandPoint = {kNoRubberBandPoint, kNoRubberBandPoint};
    EXPECT_TRUE(Selection().empty()) << "a band without a handled move drew a frame";
    // Dragged up and to the right: the sides sit on the nearest grid times, top and bottom on the pointer.
    RubberBandPoint = {contentX(3.96), 100};
    std::vector<Frame> drawn = frames(Selection());
    ASSERT_EQ(drawn.size(), 1u) << "a rubber band that selected a note is not one frame";
    EXPECT_FLOAT_EQ(drawn[0].x, static_cast<float>(2.0 * 128.0 + MainAreaLeft(true))) << "the left side is off the grid";
    EXPECT_FLOAT_EQ(drawn[0].x + drawn[0].w, static_cast<float>(4.0 * 128.0 + MainAreaLeft(true)))
        << "the right side is off the grid";
    EXPECT_FLOAT_EQ(drawn[0].y, 100.0f) << "the top does not follow the pointer";
    EXPECT_FLOAT_EQ(drawn[0].h, 50.0f) << "the bottom does not follow the anchor";
    // Over a time range the band gives way to the wash, except while temporal effects are edited.
    NoteSelectionSet->count = 0;
    NoteSelectionSet->end = 3.0f;
    std::vector<Shape> washed = Selection();
    ASSERT_FALSE(washed.empty());
    EXPECT_EQ(washed[0].Alpha(), 32u) << "a band over a time range did not show the wash";
    const uint32_t savedPoints = TemporalEffectPointList.count;
    TemporalEffectPointList.count = 1;
    washed = Selection();
    TemporalEffectPointList.count = savedPoints;
    ASSERT_EQ(washed.size(), 4u) << "the band gave way to the wash while effects are edited";
    EXPECT_EQ(washed[0].Alpha(), 255u);
    NoteSelectionSet->count = 1;

    // The percussion band at the foot of the axis, as its rows are placed.
    float bandTop = 0.0f;
    float bandBottom = 0.0f;
    {
        MutexGuard images(&NoteImageCacheMutex);
        const float binWidth = DLTrackBinWidth(DLCurrentTrack);
        bandTop = std::min(static_cast<float>(kBottom - 3), PitchColumnRow(nullptr, binWidth, 20000.0f));
        bandBottom = std::min(static_cast<float>(kBottom - 3), PitchColumnRow(nullptr, binWidth, FullFreqRange[0]));
    }
    ASSERT_LT(bandTop, bandBottom) << "the fixture's percussion band has no height";
    // A band ending above the percussion band gets a second frame around it.
    drawn = frames(Selection(false, false, true));
    ASSERT_EQ(drawn.size(), 2u) << "a band above the percussion band drew no second frame";
    EXPECT_FLOAT_EQ(drawn[1].y, bandTop);
    EXPECT_FLOAT_EQ(drawn[1].h, bandBottom - bandTop);
    EXPECT_FLOAT_EQ(drawn[1].x, drawn[0].x) << "the second frame does not share the band's sides";
    // A band reaching into it is stretched down to its bottom instead.
    RubberBandPoint.y = static_cast<int64_t>(bandTop) + 2;
    drawn = frames(Selection(false, false, true));
    ASSERT_EQ(drawn.size(), 1u) << "a band reaching the percussion band drew a second frame";
    EXPECT_FLOAT_EQ(drawn[0].y + drawn[0].h, bandBottom) << "the frame is not stretched to the band's bottom";
    // Without the flag the frame keeps the pointer's bottom.
    drawn = frames(Selection());
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(drawn[0].y + drawn[0].h, static_cast<float>(RubberBandPoint.y)) << "the frame was stretched";
    LowerBandRect = savedBand;
}

TEST_F(RangeOverlays, ThePlayLineIsDrawnOnlyInsideTheNoteArea) {
    NoteSelectionSet->start = NoteSelectionSet->end = -1.0f;
    NoteSelectionSet->count = 0;
    PlayCursorTime = 150;  // 1.5 s
    std::vector<Shape> drawn = Selection(true);
    ASSERT_EQ(drawn.size(), 3u) << "no play line while the current track plays";
    EXPECT_EQ(drawn[0].x, static_cast<float>(X(1.5)));
    EXPECT_EQ(drawn[0].y, static_cast<float>(kBottom)) << "the play line does not start at the pitch area's bottom";
    EXPECT_EQ(drawn[0].y3, static_cast<float>(kBottom - kOverlayPitchHeight - 24)) << "nor reach the bar ruler's top";
    EXPECT_TRUE(Selection(true, true).empty()) << "a preview drew the play line";
    ViewScrollX = 2.0f * 128.0f;  // the play position lies left of the note area
    EXPECT_TRUE(Selection(true).empty()) << "a play position left of the note area was drawn";
}

TEST_F(RangeOverlays, TheScrollBarOverviewPlacesMarksOverTheWholeTrack) {
    const Rect32 bar{600, 100, 616, 500};  // 400 points for the track's 20 s
    const double duration = DLTrackDuration(-1);
    auto X = [&](double t) { return std::min(500, static_cast<int32_t>(t * 400.0 / duration + 100.5)); };
    // Fills (quads) by left edge and colour.
    auto marks = [&](const NoteSet* selection, bool plays, bool armed) {
        const uint32_t before = shapes.count;
        DrawScrollBarOverview(&shapes.count, bar, plays, armed, selection, true);
        return RecordedShapes::Read(shapes.count, before);
    };
    auto has = [](const std::vector<Shape>& shapes, float left, uint32_t argb) {
        return std::any_of(shapes.begin(), shapes.end(), [&](const Shape& s) { return s.x == left && s.argb == argb; });
    };
    PlayCursorTime = 1000000;  // far past the end: held at the bar's right edge
    std::vector<Shape> drawn = marks(nullptr, true, false);
    EXPECT_TRUE(has(drawn, 500 - 1, 0xFF6FB353)) << "the play mark is not green at the bar's right edge";
    drawn = marks(nullptr, true, true);
    EXPECT_TRUE(has(drawn, 500 - 1, 0xFFEE1C25)) << "the play mark is not red while a track is armed";
    PlayCursorTime = kNoPlayCursor;

    NoteSet selection = *NoteSelectionSet;
    selection.count = 0;
    selection.start = 5.0f;
    selection.end = 999999.0f;
    EXPECT_TRUE(marks(&selection, false, false).empty()) << "a selection of the whole track was marked";
    selection.end = 10.0f;
    drawn = marks(&selection, false, false);
    EXPECT_TRUE(has(drawn, static_cast<float>(X(5.0)), 0x60000000u | (drawn.empty() ? 0 : drawn[0].Rgb())))
        << "a time range is not washed from its start";

    DLTrack& track = DLTracks[DLCurrentTrack];
    track.markers = static_cast<Marker*>(std::calloc(2, sizeof(Marker)));
    track.markers[0].position = -1.0f;  // before the start: not drawn
    track.markers[1].position = 2.0f;   // 4 s
    track.markers[1].colour = MakeRGBColor(255, 0, 255);
    track.markerCount = 2;
    drawn = marks(nullptr, false, false);
    ASSERT_EQ(drawn.size(), 2u) << "only the marker inside the track has a shadow and a mark";
    EXPECT_EQ(drawn[1].argb, 0xFFFF00FFu);
    EXPECT_EQ(drawn[1].x, static_cast<float>(X(4.0) - 1));
}

TEST_F(RangeOverlays, AGroupFoldFadesOverFifteenHundredthsAndAnUnfoldOverTen) {
    const int32_t savedClick = NoteGroupLastClickTime;
    const bool savedMode = NoteGroupFoldMode;
    NoteGroupLastClickTime = -1;
    EXPECT_FLOAT_EQ(GroupFoldProgress(500), 1.0f) << "no fold ran";
    NoteGroupLastClickTime = 100;
    NoteGroupFoldMode = true;
    EXPECT_FLOAT_EQ(GroupFoldProgress(100), 1.0f) << "a fold at its first instant";
    EXPECT_NEAR(GroupFoldProgress(115), 0.0f, 1e-6) << "a fold after 15 hundredths";
    NoteGroupFoldMode = false;
    EXPECT_FLOAT_EQ(GroupFoldProgress(100), 0.0f) << "an unfold at its first instant";
    EXPECT_FLOAT_EQ(GroupFoldProgress(105), 0.5f) << "an unfold halfway";
    EXPECT_FLOAT_EQ(GroupFoldProgress(130), 1.0f) << "an unfold after its end";
    NoteGroupLastClickTime = savedClick;
    NoteGroupFoldMode = savedMode;
}
