// The editor's window queries over the main view: the scroll clamp after a scroll-range change (with
// its 15-point allowance and rounding), view ports of the main view and of other handles, the pointer
// outside the view, and the drag callbacks as the platform's mouse tracking runs them.
#include <gtest/gtest.h>

#include <vector>

#include "editor/view/view_geometry.h"
#include "editor/editor_mouse_down.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_scroll_state.h"
#include "gui/main_opengl_view.h"
#include "platform/main_queue.h"
#include "platform/main_window_slots.h"
#include "platform/mouse_tracking.h"
#include "platform/window_calls.h"
#include "platform/window_changes.h"
#include "support/scoped_hook.h"

namespace {

// Puts the view's stored state in place by hand, calls one query or event function, and reads the
// answer from its result or from the same globals. The stored bounds, window frame, scroll values
// and pointer flag are process-wide and shared by the tests, so the fixture clears them after each
// one. A scroll-range change also passes through the main queue, which a test has to drain itself.
// Drags run in the order press, moves, release, with counters recording which callbacks each step
// reached.
class ViewGeometry : public testing::Test {
protected:
    // These globals outlive the fixture object, so a scroll or frame left here would become the
    // starting state of the next test. Clearing the drag handlers also covers a test that stops
    // before its release.
    void TearDown() override {
        ViewScrollX = 0.0f;
        ViewScrollY = 0;
        ViewScrollMaxX = 0;
        StoredViewBounds = Rect32{};
        StoredWindowFrame = Rect32{};
        EditingViewScroll = ScrollRecord{};
        PointerInView = 0;
        SetDragHandlers(nullptr, nullptr);
    }
};

// The limit is the range end less the view's width plus 15, and never below 0. For example, 1005 -
// 1000 + 15 = 20 leaves 10.6 free to round to 11, while 500 - 1000 + 15 is negative and becomes 0,
// which pulls a scroll of 300 back to the start.
TEST_F(ViewGeometry, TheScrollClampKeepsTheViewInsideItsRange) {
    struct Case {
        float scroll;
        int32_t rangeEnd;
        int32_t limit;
        float clamped;
    };
    // The view is 1000 points wide, so the range end less 985 is the limit.
    const Case cases[] = {
        {10.6f, 1005, 20, 11.0f},  // rounded to the nearest point, inside the limit
        {10.6f, 993, 8, 8.0f},     // held to the limit
        {300.0f, 500, 0, 0.0f},    // a range shorter than the view: back to the start
        {10.4f, 2000, 1015, 10.0f},
    };
    // The sides are in the order top, left, bottom, right, so this view is 700 high and 1000 wide.
    StoredViewBounds = Rect32{0, 0, 700, 1000};
    for (const Case& c : cases) {
        // The clamp writes its result back into this global, so every case has to set its own
        // scroll first.
        ViewScrollX = c.scroll;
        EditingViewScroll.maximum = c.rangeEnd;
        ClampViewScroll(kEditingViewHandle);
        EXPECT_EQ(ViewScrollMaxX, c.limit) << "the limit for a range ending at " << c.rangeEnd;
        EXPECT_FLOAT_EQ(ViewScrollX, c.clamped) << "the scroll " << c.scroll << " with a range ending at " << c.rangeEnd;
    }
    // Both values are ones that a clamp would change: with the last range end of 2000 still
    // stored, 50.3 would round to 50 and the limit of 7 would become 1015.
    ViewScrollX = 50.3f;
    ViewScrollMaxX = 7;
    ClampViewScroll(WindowHandle{0x5000});
    EXPECT_FLOAT_EQ(ViewScrollX, 50.3f) << "another window's range change moved the main view";
    EXPECT_EQ(ViewScrollMaxX, 7) << "another window's range change moved the limit";
}

// The range end of 1085 gives a limit of 1085 - 985 = 100, so the scroll of 400 must drop to 100,
// but not before the queue is drained.
TEST_F(ViewGeometry, ARangeChangeClampsOnlyWhenTheMainQueueRuns) {
    StoredViewBounds = Rect32{0, 0, 700, 1000};
    ViewScrollX = 400.0f;
    SetScrollRange(kEditingViewHandle, 0, 0, 1085, 0);
    EXPECT_FLOAT_EQ(ViewScrollX, 400.0f) << "the clamp ran before the caller finished";
    DrainMainQueue();
    EXPECT_EQ(ViewScrollMaxX, 100) << "the queued clamp did not run";
    EXPECT_FLOAT_EQ(ViewScrollX, 100.0f) << "the queued clamp did not hold the scroll";
}

// The horizontal scroll loses its fraction, 123.9 giving 123 where the clamp would round to 124,
// and the vertical scroll changes sign. Other handles, zero included, get the same extent with
// both scrolls 0.
TEST_F(ViewGeometry, ViewPortsGiveTheFrameAndOnlyTheMainViewScrolls) {
    StoredWindowFrame = Rect32{50, 100, 785, 1160};  // 735 high, 1060 wide
    ViewScrollX = 123.9f;
    ViewScrollY = 40;
    struct Case {
        WindowHandle window;
        int32_t scrollX;
        int32_t scrollY;
    };
    const Case cases[] = {{kEditingViewHandle, 123, -40}, {WindowHandle{0x5000}, 0, 0}, {WindowHandle{0}, 0, 0}};
    for (const Case& c : cases) {
        // The nines make a field that the call leaves unwritten show up as a mismatch. The flags
        // start as 0x5 because they are merged, not replaced: 0x5 with bit 16 added is 0x10005.
        ViewPortInfo info{{9, 9, 9, 9}, 9, 9, 0x5};
        EXPECT_EQ(GetViewPort(c.window, &info), 0) << "GetViewPort must answer 0";
        EXPECT_EQ(info.extent[0], 0) << "extent x0 of handle " << c.window;
        EXPECT_EQ(info.extent[1], -735) << "extent y0 must be minus the frame height";
        EXPECT_EQ(info.extent[2], 1060) << "extent x1 must be the frame width";
        EXPECT_EQ(info.extent[3], 0) << "extent y1 of handle " << c.window;
        EXPECT_EQ(info.scrollX, c.scrollX) << "the horizontal scroll of handle " << c.window;
        EXPECT_EQ(info.scrollY, c.scrollY) << "the vertical scroll of handle " << c.window;
        EXPECT_EQ(info.flags, 0x10005u) << "bit 16 must be set and the other flags kept";
    }
}

TEST_F(ViewGeometry, ThePointerOutsideTheViewKeepsItsLastPosition) {
    SetMousePosition(Point{120, 340});  // v, h
    PointerInView = 1;
    PointerInfo inside{};
    EXPECT_EQ(GetPointerPosition(&inside), 0) << "GetPointerPosition must answer 0";
    EXPECT_EQ(inside.x, 340) << "x must be the view's last x";
    EXPECT_EQ(inside.y, -120) << "y must be minus the view's last y";
    EXPECT_EQ(inside.window, kEditingViewHandle) << "inside the view the main view's handle is reported";
    PointerInView = 0;
    // A fresh record keeps the answers of the first call from satisfying the checks below.
    PointerInfo outside{};
    GetPointerPosition(&outside);
    EXPECT_EQ(outside.window, WindowHandle{0}) << "outside the view no window may be reported";
    EXPECT_EQ(outside.x, 340) << "outside the view the last x must still be reported";
    EXPECT_EQ(outside.y, -120) << "outside the view the last y must still be reported";
}

// The lambdas that fill these capture nothing, so the records live at namespace scope and the test
// resets them before use.
std::vector<uint32_t> mouseDownKinds;
int whileDraggingCalls = 0;
int dragEndedCalls = 0;

TEST_F(ViewGeometry, DragCallbacksRunWhileTheButtonIsDownAndEndOnce) {
    mouseDownKinds.clear();
    whileDraggingCalls = 0;
    dragEndedCalls = 0;
    ScopedHook<EditorMouseDownHook> mouseDown(SetEditorMouseDownHook, [](const PressRecord* record, int32_t) {
        mouseDownKinds.push_back(record->kind);
    });
    SetDragHandlers([] { ++whileDraggingCalls; }, [] { ++dragEndedCalls; });
    BeginMouseTracking(kEditingViewHandle, 100, 100, kPressKindSingleClick);
    // The move from x 100 to x 200 starts the drag and reaches the mouse-down handler, but it is
    // not counted as a move of the running drag. That is why three moves before the release give
    // two whileDragging calls.
    EXPECT_EQ(TrackMouseDrag(kEditingViewHandle, 200, 100, 0), 1) << "a long move must start the drag";
    EXPECT_EQ(mouseDownKinds, std::vector<uint32_t>{PressDragStart})
        << "the drag's start must reach the editor's mouse-down handler in drag mode";
    TrackMouseDrag(kEditingViewHandle, 210, 100, 0);
    TrackMouseDrag(kEditingViewHandle, 220, 100, 0);
    EXPECT_EQ(whileDraggingCalls, 2) << "each move of the running drag must call whileDragging";
    EndMouseTracking();
    EXPECT_EQ(dragEndedCalls, 1) << "the release must call dragEnded";
    // A second release and a late move, with no new press, must reach neither callback.
    EndMouseTracking();
    TrackMouseDrag(kEditingViewHandle, 230, 100, 0);
    EXPECT_EQ(dragEndedCalls, 1) << "dragEnded must be called once only";
    EXPECT_EQ(whileDraggingCalls, 2) << "the callbacks must be cleared after the drag";
}

}  // namespace
