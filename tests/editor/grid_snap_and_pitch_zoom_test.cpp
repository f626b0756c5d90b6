// Snapping times to the grid of a fixture track (bar lines 2 s apart from 0.5 s, 4/4, so beats every
// 0.5 s at the starting zoom, where the snap distance is 0.1 s) by setting, Option, shown grid,
// direction, limit and level; the playback range's start beating the grid (on the undo store's song);
// and the pitch axis' zoom limits, anchor and scroll stops.
#include <gtest/gtest.h>

#include <cmath>

#include "../document/note_set_fixture.h"
#include "editor/edit_modes.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/view/pitch_axis_moves.h"
#include "editor/pointer_hover.h"
#include "editor/view/time_grid_snap.h"
#include "editor/view/view_options.h"
#include "editor/view/view_pointer_state.h"
#include "document/view_ranges.h"
#include "gui/frame_drawing.h"
#include "editor_song_fixture.h"
#include "held_modifiers.h"
#include "platform/editor_setting_values.h"
#include "audio_io/playback/fep_time_range.h"
#include "platform/window_calls.h"

namespace {

// Checks the editor's snapping and pitch axis functions through the globals they read and write.
// The grid tests set up a small track, pass a time by pointer and compare what comes back; the
// range tests add a playback range that competes with the grid. The pitch axis tests need no song:
// they set the whole and visible ranges directly, zoom or scroll, and read the visible range
// again. Since this state is global, the fixtures set it before each test and reset what they
// changed afterwards.
class GridSnap : public NoteSetFixture {
protected:
    void SetUp() override {
        NoteSetFixture::SetUp();
        track = AddTrack(FixtureTrack{});
        DLTrack& record = DLTracks[track];
        DLTrackTables* tables = DLTrackTablesOf(&record);
        ASSERT_NE(tables, nullptr);
        record.startTime = 0.5f;
        // The table holds 2.5, 4.5 and 6.5; the first bar's start at 0.5 is not in it and comes
        // from the track's start time.
        for (uint32_t i = 0; i < 3; ++i) tables->barLineTimes[i] = 2.5f + 2.0f * static_cast<float>(i);
        record.barCount = 3;
        record.timeSigNumerator = record.timeSigDenominator = 4;
        ViewZoomX = 4.0f;
        ShowBarLines = ShowBeatMarkers = 1;
        DLSettings.snapToBeatMarkers = 1;
    }
    void TearDown() override {
        ShowBarLines = ShowBeatMarkers = 0;
        DLSettings.snapToBeatMarkers = 1;
        NoteSetFixture::TearDown();
    }
    int32_t track = -1;
};

// Each row changes one or two conditions around a few times, so a failing row points at the rule
// that broke.
TEST_F(GridSnap, TimesSnapByTheSettingOptionShownGridDirectionAndLimit) {
    struct Case {
        const char* what;
        float time;
        // 0 takes the nearest point, 1 and -1 the next and previous point, 2 and -2 the next and
        // previous bar boundary.
        int32_t direction;
        bool optionFlag;
        bool optionHeld;
        uint8_t snapSetting;
        uint8_t bars;
        uint8_t beats;
        bool unlimited;
        float expected;
    };
    // With points 0.5 s apart, 1.04 is 0.04 from the beat at 1.0 and snaps, while 1.2 is 0.2 away
    // and moves only when unlimited. The beats run on after the last bar line at 6.5, which is why
    // 7.04 gives 7.0 and 1000.96 gives 1001.0.
    const Case cases[] = {
        {"near a beat", 1.04f, 0, true, false, 1, 1, 1, false, 1.0f},
        {"Option frees a snapping move", 1.04f, 0, true, true, 1, 1, 1, false, 1.04f},
        {"Option snaps with snapping off", 1.04f, 0, true, true, 0, 1, 1, false, 1.0f},
        {"snapping off", 1.04f, 0, true, false, 0, 1, 1, false, 1.04f},
        {"Option is not asked about", 1.04f, 0, false, true, 1, 1, 1, false, 1.0f},
        {"setting off without the Option flag", 1.04f, 0, false, true, 0, 1, 1, false, 1.04f},
        {"hidden beat markers: bar lines only", 1.04f, 0, true, false, 1, 1, 0, false, 1.04f},
        {"hidden beat markers, near a bar line", 2.45f, 0, true, false, 1, 1, 0, false, 2.5f},
        {"no grid shown", 1.04f, 0, true, false, 1, 0, 0, false, 1.04f},
        {"beyond the snap distance", 1.2f, 0, true, false, 1, 1, 1, false, 1.2f},
        {"unlimited", 1.2f, 0, true, false, 1, 1, 1, true, 1.0f},
        {"before the first bar", 0.45f, 0, true, false, 1, 1, 1, false, 0.5f},
        {"far before the first bar, unlimited", 0.05f, 0, true, false, 1, 1, 1, true, 0.5f},
        {"the next point", 1.04f, 1, false, false, 1, 1, 1, true, 1.5f},
        {"the next point from a point", 1.0f, 1, false, false, 1, 1, 1, true, 1.5f},
        {"the previous point", 1.04f, -1, false, false, 1, 1, 1, true, 1.0f},
        {"the next bar boundary", 1.04f, 2, false, false, 1, 0, 0, true, 2.5f},
        {"the previous bar boundary", 5.0f, -2, false, false, 1, 0, 0, true, 4.5f},
        {"past the last bar line", 7.04f, 0, true, false, 1, 1, 1, false, 7.0f},
        {"far past the last bar line", 1000.96f, 0, true, false, 1, 1, 1, false, 1001.0f},
    };
    for (const Case& c : cases) {
        // Built anew for each row and destroyed at its end, so an Option key held for one case
        // cannot leak into the next.
        HeldModifiers keys(false, false, c.optionHeld);
        DLSettings.snapToBeatMarkers = c.snapSetting;
        ShowBarLines = c.bars;
        ShowBeatMarkers = c.beats;
        float t = c.time;
        SnapTimeToGrid(&t, c.direction, c.optionFlag, -1, nullptr, c.unlimited);
        EXPECT_NEAR(t, c.expected, 1e-4f) << c.what << ": " << c.time << " snapped wrongly";
    }
}

TEST_F(GridSnap, TheSnapDistanceFollowsTheZoomAndABarIndexResumes) {
    // The reach is inversely proportional to the zoom: 0.1 s at zoom 4 becomes 0.4 s at zoom 1.
    ViewZoomX = 1.0f;
    EXPECT_FLOAT_EQ(RangeEdgeSnapDistance(), 0.4f);
    float t = 1.2f;
    SnapTimeToGrid(&t, 0, true, -1, nullptr, false);
    EXPECT_NEAR(t, 1.0f, 1e-4f) << "at a quarter of the zoom a point 0.2 s away is within reach";
    // The index goes in as 1 and is overwritten. Level 2 has points every 0.25 s, so 4.1 goes to
    // 4.0; that lies in the bar from 2.5 to 4.5, which is bar 1 counting from 0, hence the 0
    // expected below.
    int32_t bar = 1;
    t = 4.1f;
    SnapTimeToGrid(&t, 0, false, 2, &bar, true);
    EXPECT_NEAR(t, 4.0f, 1e-4f) << "level 2 puts a point every half beat";
    EXPECT_EQ(bar, 0) << "the bar index after a snap is the result's bar - 1";
    t = std::nanf("");
    SnapTimeToGrid(&t, 0, true, -1, nullptr, true);
    EXPECT_TRUE(std::isnan(t)) << "a time that is not a number stays as it is";
    DLCurrentTrack = -1;
    t = 1.04f;
    SnapTimeToGrid(&t, 0, true, -1, nullptr, true);
    EXPECT_FLOAT_EQ(t, 1.04f) << "without a current track nothing snaps";
}

// The playback range of the undo store's song beats the grid near its start, never near its end.
class RangeSnap : public EditorSong {};

TEST_F(RangeSnap, ThePlaybackRangesStartBeatsTheGridButItsEndIsNeverTried) {
    MakeNotes({{1.0f, 0.25f, false}});
    // Both ends lie off the grid, so a result shows whether the range or the grid won.
    SetCurrentFepTimeRange(2.05f, 3.93f, false);
    struct Case {
        float time;
        bool option;
        float expected;
    };
    // 2.1 takes the range's start 0.05 away. 3.88 stays, although the range's end is just as near.
    // 3.96 goes to the beat at 4.0, even though the end at 3.93 is nearer.
    const Case cases[] = {{2.1f, false, 2.05f}, {3.88f, false, 3.88f}, {3.96f, false, 4.0f}, {2.1f, true, 2.1f}};
    for (const Case& c : cases) {
        HeldModifiers keys(false, false, c.option);
        float t = c.time;
        SnapTimeToRangeOrGrid(&t);
        EXPECT_NEAR(t, c.expected, 1e-4f) << c.time << (c.option ? " with Option" : "");
    }
    NoteSelectionSet->count = 0;
    NoteSelectionSet->start = 2.1f;
    // 3.9 is 0.03 from the range's end and takes it here, unlike in the single-time snap above,
    // which ignores that end.
    NoteSelectionSet->end = 3.9f;
    SnapTimeSelectionEdges();
    EXPECT_NEAR(NoteSelectionSet->start, 2.05f, 1e-4f) << "the selection's start takes the range's start";
    EXPECT_NEAR(NoteSelectionSet->end, 3.93f, 1e-4f) << "the selection's end takes the range's end";
    NoteSelectionSet->start = 1.04f;
    NoteSelectionSet->end = 1.04f;
    SnapTimeSelectionEdges();
    EXPECT_NEAR(NoteSelectionSet->start, 1.0f, 1e-4f) << "edges far from the range snap to the grid";
}

class PitchAxisMoves : public ::testing::Test {
protected:
    void SetUp() override {
        StoredViewBounds = Rect32{0, 0, 700, 1000};
        EditMode = kEditModeMoveResize;
        SetRanges(0.0f, 160.0f);
        // Cleared so that a 1 seen later can only come from the zoom under test.
        PitchLayoutChanged = 0;
    }
    void TearDown() override {
        FullFreqRange[0] = 33.0f;
        FullFreqRange[1] = 2217.0f;
        FullPitchRange[0] = ViewPitchRange[0] = 24.0f;
        FullPitchRange[1] = ViewPitchRange[1] = 97.0f;
        ViewFreqRange[0] = 20.0f;
        ViewFreqRange[1] = 4434.0f;
        EditMode = kEditModeMoveResize;
        StoredViewBounds = Rect32{};
        PitchLayoutChanged = 0;
    }
    // The whole and the visible pitch range, in note numbers, with their frequencies.
    static void SetRanges(float low, float high) {
        // Whole and visible range are set alike, so every test that calls this starts at zoom 1.
        FullPitchRange[0] = ViewPitchRange[0] = low;
        FullPitchRange[1] = ViewPitchRange[1] = high;
        // Equal temperament with note 69 at 440 Hz: note 24 gives about 32.7 Hz.
        FullFreqRange[0] = ViewFreqRange[0] = 440.0f * std::pow(2.0f, (low - 69.0f) / 12.0f);
        FullFreqRange[1] = ViewFreqRange[1] = 440.0f * std::pow(2.0f, (high - 69.0f) / 12.0f);
    }
    static float Zoom() { return (FullPitchRange[1] - FullPitchRange[0]) / (ViewPitchRange[1] - ViewPitchRange[0]); }
};

// Which limit is met first depends on the axis. 160 semitones at 16 times still show 10, so the
// factor stops the zoom; 73 semitones at 16 times would show under 5, so the floor of 8 semitones
// stops it earlier.
TEST_F(PitchAxisMoves, ZoomStopsAtSixteenTimesOrEightSemitones) {
    // The cap of 200 ends the loop if the limit never comes. From 1 to 16 in quarters is 15 / 0.25
    // = 60 steps.
    int steps = 0;
    while (PitchZoomStep(-1, 80) && steps < 200) ++steps;
    EXPECT_NEAR(Zoom(), 16.0f, 0.01f) << "note-number zoom should stop at 16 times";
    EXPECT_EQ(steps, 60) << "each step adds a quarter to the zoom factor";
    EXPECT_EQ(PitchLayoutChanged, 1) << "a zoom must ask for a new keyboard layout";
    EXPECT_FALSE(PitchZoomStep(-1, 80)) << "no step past the limit";

    SetRanges(24.0f, 97.0f);
    // A step of -4 adds 1 to the factor. The floor lies at 73 / 8 = 9.125, between two whole
    // steps, so the last step has to be shortened to land on it.
    while (PitchZoomStep(-4, 60)) {
    }
    EXPECT_NEAR(ViewPitchRange[1] - ViewPitchRange[0], 8.0f, 0.01f) << "never fewer than 8 semitones shown";

    while (PitchZoomStep(4, 60)) {
    }
    EXPECT_NEAR(Zoom(), 1.0f, 0.01f) << "zooming out ends at the whole axis";
    EXPECT_FALSE(PitchZoomStep(1, 60)) << "nothing to zoom out at the whole axis";

    // In this mode the zoom works on the frequency range: 4000 Hz at 8 times leaves 500 Hz
    // visible.
    EditMode = kEditModeUnpitched;
    FullFreqRange[0] = ViewFreqRange[0] = 20.0f;
    FullFreqRange[1] = ViewFreqRange[1] = 4020.0f;
    while (PitchZoomStep(-1, 69)) {
    }
    EXPECT_NEAR(4000.0f / (ViewFreqRange[1] - ViewFreqRange[0]), 8.0f, 0.01f) << "Hz zoom should stop at 8 times";
}

TEST_F(PitchAxisMoves, TheAnchorKeepsItsPlaceUntilTheRangeMeetsAnEnd) {
    SetRanges(24.0f, 97.0f);
    // The anchor sits 36 / 73 of the way up. One step to zoom 1.25 shows 58.4 semitones, so the
    // range must start at 60 - 28.8 = 31.2 to keep that share.
    const float share = (60.0f - 24.0f) / 73.0f;
    ASSERT_TRUE(PitchZoomStep(-1, 60));
    EXPECT_NEAR((60.0f - ViewPitchRange[0]) / (ViewPitchRange[1] - ViewPitchRange[0]), share, 1e-4f)
        << "the anchor pitch moved on the axis";
    EXPECT_NEAR(ViewFreqRange[0], 440.0f * std::pow(2.0f, (ViewPitchRange[0] - 69.0f) / 12.0f), 0.01f)
        << "the visible frequencies must follow the visible pitches";

    SetRanges(24.0f, 97.0f);
    PointerPitch = 96.5f;
    for (int i = 0; i < 3; ++i) {
        // An anchor of -1 stands for the pitch under the pointer, here half a semitone below the
        // top.
        ASSERT_TRUE(PitchZoomStep(-1, -1));
        EXPECT_NEAR((96.5f - ViewPitchRange[0]) / (ViewPitchRange[1] - ViewPitchRange[0]), 72.5f / 73.0f, 1e-4f)
            << "zooming in near the top moved the pitch under the pointer";
    }
    ViewPitchRange[0] = 60.5f;
    ViewPitchRange[1] = 97.0f;
    // Zoom 2 drops to 1.75, showing about 41.7 semitones. Holding 90 in place would put the top
    // near 98, past the axis end at 97, so here the anchor gives way.
    ASSERT_TRUE(PitchZoomStep(1, 90));
    EXPECT_FLOAT_EQ(ViewPitchRange[1], 97.0f) << "a range zoomed out past the top is moved down to end there";
    EXPECT_NEAR(ViewPitchRange[1] - ViewPitchRange[0], 73.0f / 1.75f, 1e-3f);
}

TEST_F(PitchAxisMoves, ScrollingStopsExactlyAtTheEndsOfTheAxis) {
    SetRanges(24.0f, 97.0f);
    // The zoom leaves hidden pitches on both sides, about 42 to 78.5 being visible, so the scrolls
    // have room to move before they meet an end.
    ASSERT_TRUE(PitchZoomStep(-4, 60));  // zoom 2: 36.5 semitones shown
    const float span = ViewPitchRange[1] - ViewPitchRange[0];
    const float perPixel = span / static_cast<float>(PitchAxisLayout().height);
    const float low = ViewPitchRange[0];
    PitchScrollBy(10);
    EXPECT_NEAR(ViewPitchRange[0], low + 10.0f * perPixel, 1e-3f) << "a scroll up moves by the pixels' pitch";
    PitchScrollBy(100000);
    EXPECT_FLOAT_EQ(ViewPitchRange[1], 97.0f) << "a long scroll up stops at the top";
    EXPECT_NEAR(ViewPitchRange[1] - ViewPitchRange[0], span, 1e-3f) << "scrolling keeps the span";
    PitchScrollBy(-100000);
    EXPECT_FLOAT_EQ(ViewPitchRange[0], 24.0f) << "a long scroll down stops at the bottom";
}

}  // namespace
