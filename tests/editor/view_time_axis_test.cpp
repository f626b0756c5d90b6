// The editing view's time axis: the beat grid of a bar at several zooms and metres (with a numerator too
// large for the automatic grid's array), the lower limit of the zoom, bringing a time into view in centre
// and page mode, keeping the track's end at the right edge, the wholly-in-view test and the scroll range
// handed through the main queue's clamp.
#include <gtest/gtest.h>

#include <vector>

#include "../document/track_fixture.h"
#include "editor/view/view_geometry.h"
#include "audio_io/playback/transport.h"
#include "document/view_ranges.h"
#include "editor/view/beat_subdivisions.h"
#include "editor/view/view_options.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_scroll_range.h"
#include "editor/view/view_scroll_state.h"
#include "editor/view/view_time_axis.h"
#include "gui/frame_drawing.h"
#include "gui/frame_steps.h"
#include "gui/gui_panels.h"
#include "platform/main_queue.h"
#include "platform/main_window_slots.h"
#include "platform/window_calls.h"
#include "platform/window_changes.h"
#include "support/scoped_hook.h"

namespace {

class TimeAxis : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        StoredViewBounds = Rect32{0, 0, 700, 1000};
        // The keyboard strip shown and no docked panel: the note area begins at 42 + 9 + 6 = 57.
        GuiPanels.clear();
        NoteAreaWidth = 943;
        ViewZoomX = 4.0f;
        ViewScrollX = 0.0f;
        ViewScrollMaxX = 100000;
        ShowKeyboard = 1;
    }
    void TearDown() override {
        StoredViewBounds = Rect32{};
        NoteAreaWidth = 0;
        ViewZoomX = 4.0f;
        ViewScrollX = 0.0f;
        ViewScrollMaxX = 2480;
        ViewTimeRange[0] = ViewTimeRange[1] = 0.0f;
        EditingViewScroll = ScrollRecord{};
        SetWindowLayoutHook(savedLayoutHook_);
        TrackTableFixture::TearDown();
    }

    // A current track in numerator/4 with bar lines every 2 s up to lastBar (none for 0) and the notes.
    static int32_t BarTrack(uint16_t numerator, float lastBar, const std::vector<FixtureNote>& notes = {}) {
        FixtureTrack table;
        table.notes = notes;
        const int32_t index = AddTrack(table, true);
        DLTrack& track = DLTracks[index];
        track.timeSigNumerator = numerator;
        track.timeSigDenominator = 4;
        DLTrackTables* tables = DLTrackTablesOf(&track);
        EXPECT_NE(tables, nullptr) << "the bar table could not be made";
        uint32_t count = 0;
        for (float t = 2.0f; t <= lastBar + 0.001f; t += 2.0f) tables->barLineTimes[count++] = t;
        track.barCount = count;
        track.frameCount = static_cast<uint32_t>(lastBar / track.timeStep + 0.5);
        return index;
    }

    // The program's layout hook, put back after a test that installs the view's clamp itself.
    const WindowLayoutHook savedLayoutHook_ = InstalledHook(SetWindowLayoutHook);
};

struct GridEntry {
    double fraction;
    int kind;
};

TEST_F(TimeAxis, TheBeatGridFollowsMetreAndDensity) {
    struct Case {
        const char* name;
        uint16_t numerator;
        float zoom;
        int32_t subdivisions;
        float density;
        std::vector<GridEntry> expected;  // before the end entry
    };
    const Case cases[] = {
        {"4/4 at zoom 4", 4, 4.0f, -1, 0.0f, {{0.25, 1}, {0.5, 1}, {0.75, 1}}},
        {"6/8 at zoom 4 (compound)", 6, 4.0f, -1, 0.0f,
         {{1.0 / 6, 2}, {2.0 / 6, 2}, {3.0 / 6, 1}, {4.0 / 6, 2}, {5.0 / 6, 2}}},
        {"3/4 too sparse", 3, 4.0f, -1, 0.1f, {}},
        {"4/4 every second beat", 4, 4.0f, -1, 0.1f, {{0.5, 1}}},
        {"3/4 with two given subdivisions", 3, 4.0f, 2, 0.0f,
         {{0.5 / 3, 2}, {1.0 / 3, 1}, {1.5 / 3, 2}, {2.0 / 3, 1}, {2.5 / 3, 2}}},
        {"given subdivisions below 1", 4, 4.0f, 0, 0.0f, {}},
        {"no metre", 0, 4.0f, -1, 0.0f, {}},
    };
    for (const Case& c : cases) {
        ResetTable();
        BarTrack(c.numerator, 8.0f);
        ViewZoomX = c.zoom;
        BeatGridEntry out[kAutoBeatGridEntries] = {};
        const uint32_t n = BuildBeatSubdivisions(out, kAutoBeatGridEntries, c.subdivisions, c.density);
        ASSERT_EQ(n, c.expected.size()) << c.name << ": wrong number of grid points";
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_NEAR(out[i].fraction, c.expected[i].fraction, 1e-9) << c.name << ": point " << i;
            EXPECT_EQ(out[i].kind, c.expected[i].kind) << c.name << ": kind of point " << i;
        }
        EXPECT_EQ(out[n].fraction, 1.0) << c.name << ": the grid does not end at the bar's end";
        EXPECT_EQ(out[n].kind, 0) << c.name << ": the end entry is not marked as the end";
    }
}

TEST_F(TimeAxis, AFineZoomGivesFourSubdivisionsABeat) {
    BarTrack(4, 8.0f);
    ViewZoomX = 12.0f;
    BeatGridEntry out[kAutoBeatGridEntries] = {};
    const uint32_t n = BuildBeatSubdivisions(out, kAutoBeatGridEntries, -1, 0.0f);
    ASSERT_EQ(n, 15u) << "4 beats of 4 subdivisions less the bar start";
    EXPECT_NEAR(out[0].fraction, 0.0625, 1e-9);
    EXPECT_EQ(out[3].kind, 1) << "the second beat is a beat";
    EXPECT_NEAR(out[3].fraction, 0.25, 1e-9);
}

TEST_F(TimeAxis, ALargeNumeratorNeverWritesPastTheArray) {
    BarTrack(13, 8.0f);
    ViewZoomX = 48.0f;  // density 12: 16 subdivisions a beat, 207 points for 13 beats
    constexpr uint32_t kGuard = 32;
    BeatGridEntry out[kAutoBeatGridEntries + kGuard];
    for (BeatGridEntry& e : out) e = BeatGridEntry{-5.0, 9};
    const uint32_t n = BuildBeatSubdivisions(out, kAutoBeatGridEntries, -1, 0.0f);
    EXPECT_EQ(n, kAutoBeatGridEntries - 1) << "the grid should fill the array and keep room for its end";
    EXPECT_EQ(out[n].kind, 0) << "the last entry written must be the end entry";
    for (uint32_t i = kAutoBeatGridEntries; i < kAutoBeatGridEntries + kGuard; ++i) {
        EXPECT_EQ(out[i].kind, 9) << "13/8 at zoom 48 wrote past the array at entry " << i;
    }
}

TEST_F(TimeAxis, TheZoomLimitFitsTheTrackUpToItsLastBar) {
    EXPECT_FLOAT_EQ(MinHorizontalZoom(), 0.1f) << "no current track";
    BarTrack(4, 0.0f);
    EXPECT_FLOAT_EQ(MinHorizontalZoom(), 0.1f) << "a track without bar lines";
    ResetTable();
    BarTrack(4, 4.0f);
    EXPECT_FLOAT_EQ(MinHorizontalZoom(), 4.0f) << "a short track may still be zoomed out to 4";
    ResetTable();
    BarTrack(4, 100.0f);
    // The editing area runs from MainAreaLeft(false) (57) to 4 points inside the view's right edge.
    EXPECT_NEAR(MinHorizontalZoom(), 939.0f / 100.0f / 32.0f, 1e-5f) << "100 s should fill the 939-point area";
}

TEST_F(TimeAxis, ScrollToTimeBringsATimeIntoView) {
    // 128 pixels a second; the visible width is 1000 - 4 - 16 - 57 = 923 points (the panels' inner edge
    // is 4 points inside the view's).
    BarTrack(4, 200.0f);
    struct Case {
        const char* name;
        uint32_t pageMode;
        uint32_t flags;
        float scroll;
        float time;
        float endTime;
        float expected;
    };
    const Case cases[] = {
        {"a negative time", 0, 0, 500.0f, -1.0f, -1.0f, 500.0f},
        {"a time already in view", 0, 0, 0.0f, 2.0f, -1.0f, 0.0f},
        {"in view with bit 0", 0, 1, 0.0f, 2.0f, -1.0f, 250.0f},
        {"left of the view", 0, 0, 1000.0f, 2.0f, -1.0f, 250.0f},
        {"within 6 pixels of 0", 0, 0, 1000.0f, 0.02f, -1.0f, 0.0f},
        {"right of the view, centred", 0, 0, 0.0f, 10.0f, -1.0f, 825.0f},
        {"centred but held by the end time", 0, 0, 0.0f, 10.0f, 12.0f, 671.0f},
        {"right of the view, page mode", 1, 0, 0.0f, 10.0f, -1.0f, 1280.0f},
        {"in view, page mode", 1, 0, 0.0f, 5.0f, -1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        ViewScrollX = c.scroll;
        ScrollToTime(c.pageMode, c.flags, 1, c.time, c.endTime);
        SmoothScrollStep(true);  // the view glides there; where it lands is the point
        EXPECT_FLOAT_EQ(ViewScrollX, c.expected) << c.name;
    }
}

TEST_F(TimeAxis, TheFollowPlaybackFrameStepTurnsThePageToThePlayCursor) {
    // 128 pixels a second and a 923-point visible width, as above: about 7.2 s in view.
    BarTrack(4, 200.0f);
    struct Case {
        const char* name;
        int32_t cursor;       // hundredths of a second
        int32_t playEnd;      // hundredths; kPlaybackNoEnd for none
        float expectedScroll;
    };
    const Case cases[] = {
        {"a cursor still in view", 500, kPlaybackNoEnd, 0.0f},
        {"a cursor past the right edge", 1000, kPlaybackNoEnd, 10.01f * 128.0f},
        {"a cursor past the edge with a playback end", 1000, 3000, 10.01f * 128.0f},
    };
    const int32_t savedCursor = PlayCursorTime;
    const int32_t savedEnd = PlaybackEndPosition;
    for (const Case& c : cases) {
        ViewScrollX = 0.0f;
        PlayCursorTime = c.cursor;
        PlaybackEndPosition = c.playEnd;
        FrameState frame{};
        RunFrameStep(kFrameFollowPlayback, frame);
        SmoothScrollStep(true);
        EXPECT_NEAR(ViewScrollX, c.expectedScroll, 0.5f) << "following playback scrolled wrongly for " << c.name;
    }
    PlayCursorTime = savedCursor;
    PlaybackEndPosition = savedEnd;
}

TEST_F(TimeAxis, AZoomOutKeepsTheTrackEndAtTheRightEdge) {
    BarTrack(4, 10.0f);  // 1280 pixels at zoom 4 in a 939-point area
    ViewScrollX = 800.0f;
    ClampScrollToTrackEnd();
    EXPECT_FLOAT_EQ(ViewScrollX, 341.0f) << "the last bar line should come back to the area's right edge";
    ClampScrollToTrackEnd();
    EXPECT_FLOAT_EQ(ViewScrollX, 341.0f) << "a track end at the right edge should stay put";
    ResetTable();
    BarTrack(4, 0.0f);
    ViewScrollX = 800.0f;
    ClampScrollToTrackEnd();
    EXPECT_FLOAT_EQ(ViewScrollX, 800.0f) << "a track without bar lines moved the view";
}

TEST_F(TimeAxis, ANoteIsWhollyInViewOnlyWithItsMargins) {
    BarTrack(4, 10.0f, {FixtureNote{1.25f, 4.7f, false}, FixtureNote{1.2f, 4.0f, false},
                        FixtureNote{2.0f, 4.75f, false}});
    ViewTimeRange[0] = 1.0f;
    ViewTimeRange[1] = 5.0f;
    EXPECT_TRUE(NoteFullyVisible(0)) << "a note inside both margins";
    EXPECT_FALSE(NoteFullyVisible(1)) << "a note inside the left margin";
    EXPECT_FALSE(NoteFullyVisible(2)) << "a note reaching the right margin";
    EXPECT_FALSE(NoteFullyVisible(3)) << "no such note";
}

TEST_F(TimeAxis, TheScrollRangeReachesTheScrollLimitThroughTheMainQueue) {
    BarTrack(4, 4.0f);  // 400 frames of 0.01 s: 512 pixels
    SetWindowLayoutHook(ClampViewScroll);
    ViewScrollX = 700.0f;
    ViewUpdateScrollRange();
    EXPECT_EQ(EditingViewScroll.maximum, 42 + 24 + 512 + 1000) << "the range handed to the view";
    EXPECT_FLOAT_EQ(ViewScrollX, 700.0f) << "the clamp should wait for the main queue";
    DrainMainQueue();
    EXPECT_EQ(ViewScrollMaxX, 1578 - 985) << "the limit after the queued clamp";
    EXPECT_FLOAT_EQ(ViewScrollX, 593.0f) << "the scroll should be held to the new limit";
}

}  // namespace
