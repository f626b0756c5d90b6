// The time grid of the editing view: which bar, beat and subdivision lines appear at which strength for
// the view options and zoom, the start line and its wash, marker lines, the fading when zoomed far out,
// the grid past the last bar line, the hovered bar line, and the time-guide ticks that replace a grid.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "document/timing/markers.h"
#include "editor/view/editor_scroll_bars.h"
#include "editor/view/time_grid.h"
#include "editor_song_fixture.h"
#include "recorded_shapes.h"

namespace {

// Draws the time grid into a recorded shape buffer and checks the lines it adds by position,
// colour and alpha. The drawing tests set the global view options and the current track's fields,
// call Draw, and look for shapes at the x that X gives for a time. X leaves ViewScrollX out and
// the scrolled tests still find their lines there, so recorded shapes carry unscrolled positions.
// The song's ten bars last 2 s each, which puts the bar lines at 2 s to 20 s. The step of the time
// guide is checked directly, without drawing.
constexpr Rect32 kGridView{0, 0, 700, 1000};
constexpr int32_t kGridBottom = 660;  // the view's height less the 40-point bottom margin

// The grid-coloured vertical lines across the whole pitch area (from its bottom to its unscrolled top),
// by x: their alphas (a hovered bar line appears three times).
std::multimap<int32_t, uint32_t> GridLines(const std::vector<Shape>& shapes) {
    std::multimap<int32_t, uint32_t> lines;
    for (const Shape& s : shapes) {
        if (!s.Vertical() || s.Rgb() != kGridLineRgb) continue;
        // Both ends must match exactly, the lower one in y and the upper one in y3, so the 3-point
        // ticks and the lines of a band pass are left out.
        if (s.y != static_cast<float>(kGridBottom) || s.y3 != static_cast<float>(ViewTopMargin)) continue;
        lines.emplace(static_cast<int32_t>(s.x), s.Alpha());
    }
    return lines;
}

// Returns -1 where no line stands, a value no alpha can have, so a table of expected strengths can
// state absence in the same column. If several lines share an x, only one of them is reported.
int32_t AlphaAt(const std::multimap<int32_t, uint32_t>& lines, int32_t x) {
    auto it = lines.find(x);
    return it == lines.end() ? -1 : static_cast<int32_t>(it->second);
}

}  // namespace

class TimeGrid : public EditorSong {
protected:
    void SetUp() override {
        EditorSong::SetUp();
        MakeNotes({});
        ShowTimeGuide = 0;
        HoverBarLine = -1;
        HoverStartLine = 0;
        savedPitchBar = PitchScrollBarRect;
        PitchScrollBarRect = Rect32{};  // the editing area reaches the view's right edge
    }
    void TearDown() override {
        PitchScrollBarRect = savedPitchBar;
        HoverBarLine = -1;
        ShowTimeGuide = 0;
        ViewTimeRange[0] = ViewTimeRange[1] = 0.0f;
        EditorSong::TearDown();
    }
    // The drawing advances the buffer's count through the pointer, and only the shapes from the
    // old count onwards are read back, so a second Draw in one test does not see the first one's
    // lines. ViewZoomX * 32 is the number of points in a second: 128 at zoom 4.
    std::vector<Shape> Draw(bool ticksOnly = false, bool band = false) {
        const uint32_t before = shapes.count;
        DrawTimeGrid(&shapes.count, 700, kGridView, kGridBottom - ViewTopMargin, ticksOnly, band, ViewZoomX * 32.0);
        return RecordedShapes::Read(shapes.count, before);
    }
    static DLTrack& Track() { return DLTracks[DLCurrentTrack]; }
    // Truncates to whole points as GridLines does, so the two can be compared as keys. At zoom 4,
    // 0.5 s lies 64 points right of the area's left edge.
    static int32_t X(double t) { return static_cast<int32_t>(t * ViewZoomX * 32.0 + MainAreaLeft(true)); }

    RecordedShapes shapes;
    Rect32 savedPitchBar{};
};

TEST_F(TimeGrid, LineStrengthsFollowTheViewOptionsAndTheZoom) {
    struct Case {
        std::string name;
        uint8_t barLines;
        uint8_t beats;
        float zoom;
        uint16_t numerator;
        std::vector<std::pair<double, int32_t>> expected;  // time, alpha (-1: no line)
    };
    // In a 2 s bar of 4/4 a beat lasts 0.5 s, so the lines at 0.25 s and 0.75 s are half beats,
    // drawn at 96. With bar lines off, 2 s still has a line, but at a beat's 128 instead of 192.
    // The last two rows fade the bar line in step with the zoom: 192 * 0.5 = 96 and 192 * 0.25 =
    // 48.
    const std::vector<Case> cases = {
        {"bar lines only", 1, 0, 4.0f, 4, {{2.0, 192}, {4.0, 192}, {0.5, -1}, {1.0, -1}}},
        {"beats only at zoom 8", 0, 1, 8.0f, 4, {{2.0, 128}, {0.5, 128}, {0.25, 96}, {0.75, 96}}},
        {"both at zoom 4", 1, 1, 4.0f, 4, {{2.0, 192}, {0.5, 128}, {1.0, 128}}},
        {"zoom 0.5 without subdivisions", 1, 1, 0.5f, 3, {{2.0, 96}, {4.0, 96}}},
        {"zoom 0.25 without subdivisions", 1, 1, 0.25f, 4, {{2.0, 48}, {4.0, 48}}},
    };
    for (const Case& c : cases) {
        // All four inputs are set in every round, because the globals and the track keep the
        // values of the case before.
        ShowBarLines = c.barLines;
        ShowBeatMarkers = c.beats;
        ViewZoomX = c.zoom;
        Track().timeSigNumerator = c.numerator;
        const auto lines = GridLines(Draw());
        for (const auto& [t, alpha] : c.expected) {
            EXPECT_EQ(AlphaAt(lines, X(t)), alpha) << c.name << ": the line at " << t << " s";
        }
    }
}

TEST_F(TimeGrid, TheGridGoesOnPastTheLastBarLineAtTheLastBarsLength) {
    // Beats have to be off here, or a beat line could stand at 21 s, halfway through a bar, where
    // the test wants none.
    ShowBeatMarkers = 0;
    ViewScrollX = 18.0f * 128.0f;  // the last bar line (20 s) lies 2 s into the view
    const auto lines = GridLines(Draw());
    for (double t : {20.0, 22.0, 24.0}) {
        EXPECT_EQ(AlphaAt(lines, X(t)), 192) << "no bar line drawn at " << t << " s past the track's bars";
    }
    EXPECT_EQ(AlphaAt(lines, X(21.0)), -1) << "a line was drawn inside a bar";
}

TEST_F(TimeGrid, AHoveredBarLineIsThreePointsWideAtFullStrength) {
    ShowBeatMarkers = 0;
    HoverBarLine = 1;  // the bar line at 4 s
    const auto lines = GridLines(Draw());
    const int32_t x = X(4.0);
    // The line is looked up as three neighbouring one-point lines, each under its own x.
    for (int32_t dx : {-1, 0, 1}) {
        EXPECT_EQ(AlphaAt(lines, x + dx), 255) << "the hovered bar line is not three points wide (offset " << dx << ")";
    }
    EXPECT_EQ(AlphaAt(lines, X(2.0)), 192) << "a bar line that is not hovered changed";
}

TEST_F(TimeGrid, TheStartLineAndItsWashShowOnlyWithBarLines) {
    Track().startTime = 0.5f;
    for (uint8_t barLines : {1, 0}) {
        ShowBarLines = barLines;
        // Beats stay on in both rounds, so the second one shows that the start line depends on the
        // bar line option and not on the grid as a whole.
        ShowBeatMarkers = 1;
        const std::vector<Shape> drawn = Draw();
        bool startLine = false;
        bool wash = false;
        for (const Shape& s : drawn) {
            if (s.Vertical() && s.Rgb() == 0xFFFFFF && static_cast<int32_t>(s.x) == X(0.5)) startLine = s.Alpha() == 64;
            // The wash is a filled shape and not a line: it runs from x 0 to x3, which must meet
            // the start line at 0.5 s exactly.
            if (!s.Vertical() && s.Rgb() == 0xFFFFFF && s.Alpha() == 32 && s.x == 0.0f) wash = s.x3 == X(0.5);
        }
        EXPECT_EQ(startLine, barLines == 1) << "start line with bar lines " << int(barLines);
        EXPECT_EQ(wash, barLines == 1) << "wash left of the start with bar lines " << int(barLines);
    }
}

TEST_F(TimeGrid, MarkersAreDrawnInTheirColourAndThoseBeforeTheStartAtTimeZero) {
    // Zeroed memory leaves the marker fields not set below at 0.
    Track().markers = static_cast<Marker*>(std::calloc(2, sizeof(Marker)));
    Track().markers[0].position = -1.0f;
    Track().markers[0].colour = MakeRGBColor(200, 10, 10);
    Track().markers[1].position = 1.5f;  // halfway through the second bar: 3 s
    Track().markers[1].colour = MakeRGBColor(10, 200, 10);
    Track().markerCount = 2;
    auto markerLines = [&] {
        std::map<int32_t, uint32_t> lines;
        for (const Shape& s : Draw()) {
            // Grid-coloured lines are skipped so that only markers remain. The map keeps one
            // colour per x, and looking up an x without a line yields 0, which matches neither
            // marker colour.
            if (s.Vertical() && s.Alpha() == 255 && s.Rgb() != kGridLineRgb) lines[static_cast<int32_t>(s.x)] = s.Rgb();
        }
        return lines;
    };
    auto lines = markerLines();
    EXPECT_EQ(lines[X(0.0)], 0xC80A0Au) << "a marker before the start is not drawn at time 0";
    EXPECT_EQ(lines[X(3.0)], 0x0AC80Au) << "the marker at bar 1.5 is not drawn at 3 s";
    // Only the marker before the start is kept, since without bar lines there is no bar length to
    // turn a position such as 1.5 into seconds.
    Track().markerCount = 1;
    Track().barCount = 0;
    lines = markerLines();
    EXPECT_EQ(lines[X(0.0)], 0xC80A0Au) << "a track without bar lines lost its marker line";
}

TEST_F(TimeGrid, TimeGuideTicksReplaceTheGridOnlyWhenNoGridIsShown) {
    // The view is widened because the tick at 21 s lies (21 - 11) * 128 = 1280 points from the
    // scrolled left edge, beyond a 1000-point view.
    StoredViewBounds = Rect32{0, 0, 700, 2000};
    ShowTimeGuide = 1;
    ViewZoomX = 4.0f;
    ViewScrollX = 11.0f * 128.0f;
    // At zoom 4 the ticks are 1 s apart and the range is rounded outwards: 12.3 s down to 12 s and
    // 20.7 s up to 21 s, which makes ten ticks.
    ViewTimeRange[0] = 12.3f;
    ViewTimeRange[1] = 20.7f;
    auto ticks = [&](bool ticksOnly) {
        std::vector<int32_t> xs;
        for (const Shape& s : Draw(ticksOnly)) {
            if (s.Vertical() && s.Alpha() == 160 && s.y3 - s.y == 3.0f) xs.push_back(static_cast<int32_t>(s.x));
        }
        return xs;
    };
    EXPECT_TRUE(ticks(true).empty()) << "ticks drawn while bar lines and beats are shown";
    // No bars means no grid, even with both view options on.
    Track().barCount = 0;
    const std::vector<int32_t> xs = ticks(true);
    ASSERT_EQ(xs.size(), 10u) << "ticks at 12 s to 21 s inclusive were expected";
    EXPECT_EQ(xs.front(), X(12.0));
    EXPECT_EQ(xs.back(), X(21.0));
    Track().barCount = 10;
    ShowBarLines = ShowBeatMarkers = 0;
    EXPECT_EQ(ticks(false).size(), 10u) << "without a grid on show the normal pass draws the ticks too";
    ShowTimeGuide = 0;
    EXPECT_TRUE(ticks(false).empty()) << "ticks drawn with the time guide off";
}

TEST_F(TimeGrid, TheStepOfTheTimeGuideHalvesAsTheZoomDoubles) {
    // The tick spacing, step * zoom * 32, stays at or below 192 points in these rows. A 1 s step
    // gives 192 at zoom 6 but would give 224 at zoom 7, so the step drops to 0.5 s and 112 points.
    // The last two rows leave the powers of two: 0.2 s gives 192 points at zoom 30, and zoom 31
    // needs 0.1 s.
    const std::vector<std::pair<float, float>> rows = {{0.01f, 512.0f}, {0.0117f, 512.0f}, {0.02f, 256.0f},
                                                       {1.0f, 4.0f},    {4.0f, 1.0f},      {6.0f, 1.0f},
                                                       {7.0f, 0.5f},    {30.0f, 0.2f},     {31.0f, 0.1f}};
    for (const auto& [zoom, step] : rows) {
        ViewZoomX = zoom;
        EXPECT_FLOAT_EQ(TimeGuideStep(), step) << "at zoom " << zoom;
    }
}

TEST_F(TimeGrid, ABandPassDrawsTheLinesAcrossTheBarRulerBandOnly) {
    ShowBeatMarkers = 0;
    // Without this flag the test would pass when the band pass draws nothing, as the loop would
    // then check no line.
    bool inBand = false;
    for (const Shape& s : Draw(false, true)) {
        if (!s.Vertical() || s.Rgb() != kGridLineRgb) continue;
        EXPECT_EQ(s.y, static_cast<float>(ViewTopMargin - 24)) << "a band line starts outside the bar ruler band";
        EXPECT_EQ(s.y3, static_cast<float>(ViewTopMargin));
        inBand = true;
    }
    EXPECT_TRUE(inBand) << "the band pass drew no bar line";
}
