// The editing view's motion: eased glide lengths by visible span and playback, the per-frame approach
// that halves the distance and lands on time, a glide started over another, targets held to the
// track, unforced scrolls held during a thumb drag, the anchored zoom, and the limit of eight
// highlights on a note's image.
#include <gtest/gtest.h>

#include "editor/drag/drag_action.h"
#include "editor/view/editor_scroll_bars.h"
#include "editor/notes/note_highlights.h"
#include "editor/view/smooth_view_motion.h"
#include "note_image_fixture.h"
#include "platform/clocks.h"
#include "render/playback_state.h"

namespace {

// Drives the view's scroll and zoom without waiting for real time: a test starts a glide, steps it
// by hand and reads the scroll position and the glide's record. Elapsed time is faked by moving
// the glide's start back. Glide, playback and drag are shared state, so the fixture resets them
// around a test. The fixed area width lets a zoom be worked out from the seconds to be shown.
constexpr int32_t kAreaWidth = 640;

}  // namespace

class SmoothViewMotion : public NoteImageTrack {
protected:
    void SetUp() override {
        NoteImageTrack::SetUp();
        SmoothScrollCancel();
        // The editing area: 640 points from MainAreaLeft(false) to the pitch bar.
        savedPitchBar = PitchScrollBarRect;
        // Rect32 lists top, left, bottom and right, so the second value is the bar's left edge,
        // where the area ends.
        PitchScrollBarRect = Rect32{0, MainAreaLeft(false) + kAreaWidth, 700, MainAreaLeft(false) + kAreaWidth + 16};
        DragAction = kDragNone;
    }
    void TearDown() override {
        SmoothScrollCancel();
        PlaybackActive = false;
        DragAction = kDragNone;
        PitchScrollBarRect = savedPitchBar;
        NoteImageTrack::TearDown();
    }

    // Moves the running glide's start back by hundredths, as if that much time had passed.
    static void Age(int32_t hundredths) { SmoothScrollState.startTime -= hundredths; }

private:
    Rect32 savedPitchBar{};
};

TEST_F(SmoothViewMotion, EasedGlidesLastLongerForWideViewsAndWhilePlaying) {
    struct Row {
        const char* name;
        float visibleSeconds;
        bool playing;
        int32_t duration;
    };
    const Row kRows[] = {
        {"10 s view, idle", 10.0f, false, 30},
        {"10 s view, playing", 10.0f, true, 100},
        {"1 s view, idle", 1.0f, false, 15},
        {"1 s view, playing", 1.0f, true, 50},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // Zoom times 32 is points per second: 640 points showing 10 s need 64 points per second, a
        // zoom of 2, and 1 s needs a zoom of 20.
        ViewZoomX = static_cast<float>(kAreaWidth) / row.visibleSeconds / 32.0f;
        PlaybackActive = row.playing;
        SmoothScrollTo(false, false, true, 100.0f);
        EXPECT_TRUE(SmoothScrollActive()) << "no glide started";
        // An eased glide keeps its length as a negative number and an approach as a positive one,
        // so the sign tells the two apart. Lengths are in hundredths of a second.
        EXPECT_EQ(SmoothScrollState.duration, -row.duration) << "the eased glide has the wrong length";
        SmoothScrollCancel();
    }
}

TEST_F(SmoothViewMotion, AnApproachHalvesTheDistanceEachFrameAndLandsOnTime) {
    SmoothScrollTo(true, false, false, 1000.0f);
    ASSERT_EQ(SmoothScrollState.duration, 100) << "a forced scroll is not a one-second approach";
    SmoothScrollStep(false);
    EXPECT_FLOAT_EQ(ViewScrollX, 500.0f) << "the first frame did not cover half the distance";
    SmoothScrollStep(false);
    EXPECT_FLOAT_EQ(ViewScrollX, 750.0f) << "the second frame did not cover half the rest";
    // Half of the remaining 0.5 is 0.25, less than a pixel. The step is raised to a whole pixel
    // but stops at the target, so it gives 1000 and not 1000.5.
    ViewScrollX = 999.5f;
    SmoothScrollStep(false);
    EXPECT_FLOAT_EQ(ViewScrollX, 1000.0f) << "a step shorter than a pixel did not move at least one (to the target)";
    SmoothScrollTo(true, false, false, 0.0f);
    SmoothScrollStep(false);
    Age(100);
    SmoothScrollStep(false);
    EXPECT_FLOAT_EQ(ViewScrollX, 0.0f) << "the approach did not land on its target after 1 s";
    EXPECT_FALSE(SmoothScrollActive()) << "the glide did not end on landing";
    EXPECT_EQ(SmoothScrollState.duration, 50) << "the idle record is not {-1, -1, -1, 50}";
}

TEST_F(SmoothViewMotion, AnEasedGlideStartedOverAnotherJumpsToItsTargetFirst) {
    SmoothScrollTo(false, false, true, 500.0f);
    // The first glide has had no step yet; starting the second finishes it at 500 and glides on
    // from there.
    SmoothScrollTo(false, false, true, 800.0f);
    EXPECT_FLOAT_EQ(ViewScrollX, 500.0f) << "the view did not jump to the first glide's target";
    EXPECT_FLOAT_EQ(SmoothScrollState.from, 500.0f) << "the second glide does not start from the first's target";
    Age(200);
    SmoothScrollStep(false);
    EXPECT_FLOAT_EQ(ViewScrollX, 800.0f) << "the eased glide did not land";
}

TEST_F(SmoothViewMotion, TargetsStayOnTheTrackAndUnforcedScrollsWaitForAThumbDrag) {
    const float width = 100.0f * ViewZoomX * 32.0f;
    // With the second flag set the scroll moves at once, without a step, so the clamped target can
    // be read directly.
    SmoothScrollTo(true, true, false, width + 5000.0f);
    EXPECT_FLOAT_EQ(ViewScrollX, width) << "a glide passed the track's end";
    SmoothScrollTo(true, true, false, -30.0f);
    EXPECT_FLOAT_EQ(ViewScrollX, 0.0f) << "a glide passed the track's start";
    DragAction = kDragTimeThumb;
    SmoothScrollTo(false, false, true, 300.0f);
    EXPECT_FALSE(SmoothScrollActive()) << "an unforced scroll ran during a thumb drag";
    // The first flag marks the scroll as forced, which lets it start while the thumb is still
    // held.
    SmoothScrollTo(true, false, false, 300.0f);
    EXPECT_TRUE(SmoothScrollActive()) << "a forced scroll was held during a thumb drag";
}

TEST_F(SmoothViewMotion, ZoomingKeepsTheTimeUnderTheAnchor) {
    ViewZoomX = 4.0f;
    ViewScrollX = 400.0f;
    // The shift adds up over zoom changes, so it is cleared here; the scroll going from 400 to 900
    // then leaves 500 in it.
    ZoomScrollShift = 0.0f;
    SmoothZoomTo(true, MainAreaLeft(false) + 100, 8.0f);
    EXPECT_FLOAT_EQ(ViewZoomX, 8.0f) << "the zoom was not applied";
    EXPECT_FLOAT_EQ(ViewScrollX, 900.0f) << "the time under the anchor moved: (400 + 100) x 2 - 100 is 900";
    EXPECT_FLOAT_EQ(ZoomScrollShift, 500.0f) << "the zoom's scroll change was not added up";
    EXPECT_FALSE(SmoothZoomActive()) << "a zoom change stayed pending";
}

TEST_F(SmoothViewMotion, ANinthHighlightIsDroppedQuietly) {
    DLNote& note = AddImageNote(0.0f);
    const NoteHighlight item{2, 0, 0.0f, 0.0f, GetTime100ths(), 100};
    for (int32_t i = 0; i < 9; ++i) {
        // The ninth call also returns true though it adds nothing, so success does not mean the
        // highlight was stored. The image's count shows the limit.
        EXPECT_TRUE(NoteHighlightAdd(&note, item, false, true)) << "highlight " << i + 1 << " was refused";
    }
    NoteImageCacheLock lock;
    const NoteImageCacheEntry* image = NoteImageCacheFind(&note, 1);
    ASSERT_NE(image, nullptr) << "the highlight built no image";
    EXPECT_EQ(image->highlightCount, 8) << "an image carries more or fewer than eight highlights";
    // A zeroed note has no body. It must be refused without an image being made, so the cache
    // still holds the first note's image alone.
    DLNote bodiless{};
    EXPECT_FALSE(NoteHighlightAdd(&bodiless, item, false, false)) << "a note without a body took a highlight";
    EXPECT_EQ(NoteImageCacheEntryCount(), 1u) << "a highlight of a note without a body built an image";
}
