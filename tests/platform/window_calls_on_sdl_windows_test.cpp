// The window calls on real SDL windows (under Xvfb in the test run): handles 0 and 9 ignored, each
// flag combination of SetWindowPosition, HideWindow from a worker waiting for the main queue, and the
// calls that queue work or draw. Skipped when there is no display.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <vector>

#include "platform/main_queue.h"
#include "platform/task.h"
#include "platform/window_calls.h"
#include "platform/window_changes.h"
#include "platform/window_stacking.h"
#include "support/scoped_hook.h"
#include "support/wait_until.h"

namespace {

class SDLWindowTest : public testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            // Skipping here keeps the test body from running, but TearDown still runs, and
            // isVideoUp tells it that there is no video to shut down.
            GTEST_SKIP() << "no DISPLAY: the window tests need an X display (scripts/test.sh starts Xvfb)";
        }
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << "SDL video did not start: " << SDL_GetError();
        // Set only after a successful start, because SDL counts the starts of a subsystem and each
        // one needs exactly one matching quit.
        isVideoUp = true;
        // Work left on the queue by an earlier test would upset the exact counts that these tests
        // expect.
        DrainMainQueue();
    }

    void TearDown() override {
        // Queued work may still name a window of this test, so it runs before the windows are
        // destroyed.
        DrainMainQueue();
        for (SDL_Window* window : windows) {
            SDL_DestroyWindow(window);
        }
        if (isVideoUp) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    // Makes a shown window, records it for TearDown and pumps events so that it has settled before
    // the test uses its handle.
    WindowHandle MakeWindow(int x, int y, int width, int height) {
        SDL_Window* window = SDL_CreateWindow("Korvo test", x, y, width, height, SDL_WINDOW_SHOWN);
        EXPECT_NE(window, nullptr) << "no test window: " << SDL_GetError();
        windows.push_back(window);
        PumpEvents();
        return WindowHandleFromSDL(window);
    }

    // Five rounds of 10 ms give the window system about 50 ms to answer, as its events arrive some
    // time after the call that caused them.
    static void PumpEvents() {
        for (int i = 0; i < 5; ++i) {
            SDL_PumpEvents();
            SDL_Delay(10);
        }
    }

    struct Geometry {
        int x, y, width, height;
    };
    static Geometry GeometryOf(WindowHandle handle) {
        // SDL learns of moves and resizes through events, so they are pumped before the position
        // and size are read.
        PumpEvents();
        Geometry geometry{};
        SDL_GetWindowPosition(SDLWindowFromHandle(handle), &geometry.x, &geometry.y);
        SDL_GetWindowSize(SDLWindowFromHandle(handle), &geometry.width, &geometry.height);
        return geometry;
    }

    // Windows that TearDown will destroy. A test that destroys one itself must take it out of this
    // list.
    std::vector<SDL_Window*> windows;
    bool isVideoUp = false;
};

// Lives on the stack of HideOnWorker, which must not return before the worker has signalled done.
struct HideRequest {
    WindowHandle window;
    int32_t result;
    SemaphoreId done;
};

void HideFromWorker(void* parameter) {
    auto* request = static_cast<HideRequest*>(parameter);
    // Stored before the signal, so the waiting thread reads a finished result.
    request->result = HideWindow(request->window);
    SignalSemaphore(request->done);
}

// Runs HideWindow on a worker task and waits for it to return.
int32_t HideOnWorker(WindowHandle window) {
    // The result starts at -1, an answer the tests never expect, so it can't pass for a real one
    // if the worker never stored its own.
    HideRequest request{window, -1, CreateTaskSemaphore(1, 0)};
    TaskHandle task;
    CreateTask(&task, HideFromWorker, &request, nullptr, false, 0);
    EXPECT_NE(task.taskId, 0u) << "the worker task did not start";
    EXPECT_EQ(WaitOnSemaphore(request.done, 5000), 0) << "the worker did not finish";
    DestroyTaskSemaphore(request.done);
    return request.result;
}

}  // namespace

// 0 and 9 are the two ends of the range that stands for no window. The calls must turn them down
// before any SDL window is looked up, and must queue nothing.
TEST(WindowHandles, HandlesBelowTenAreNoWindow) {
    for (WindowHandle handle : {WindowHandle{0}, WindowHandle{9}}) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(GetWindowCGContext(handle), nullptr) << "a context was made for no window";
        EXPECT_FALSE(IsWindowVisible(handle)) << "no window reported visible";
        EXPECT_EQ(UpdateWindow(handle), 0) << "UpdateWindow returned non-zero";
        EXPECT_EQ(CloseWindow(handle), 0) << "CloseWindow acted on no window";
        EXPECT_EQ(OrderWindowFront(handle), 0) << "OrderWindowFront acted on no window";
        EXPECT_EQ(HideWindow(handle), 0) << "HideWindow acted on no window";
        EXPECT_EQ(SetWindowPosition(handle, 1, 10, 10, 100, 100, 0), 0) << "SetWindowPosition acted on no window";
        EXPECT_EQ(ShowWindow(handle, 0), 0) << "ShowWindow acted on no window";
        EXPECT_EQ(ShowWindow(handle, 5), 0) << "ShowWindow acted on no window";
        SetWindowTitle(handle, u"ignored");
        SetMainMenuFromWindow(handle);
        ActivateNextWindow(handle);
        HideWindowPair(handle);
        EXPECT_EQ(MainQueueLength(), 0u) << "a call on no window queued work";
    }
}

TEST(WindowHandles, ScrollRangeStoresTheEditingViewAndQueuesTheLayout) {
    DrainMainQueue();
    // Static because the hook is a lambda without captures and can only reach static storage. It
    // outlives the test, so it is cleared before use.
    static std::vector<WindowHandle> layouts;
    layouts.clear();
    ScopedHook<WindowLayoutHook> layoutHook(SetWindowLayoutHook, [](WindowHandle window) { layouts.push_back(window); });
    // Window 3 is the editing view, whose range of 10 to 500 is recorded as maximum 500 and
    // negated minimum -10.
    SetScrollRange(3, 0, 10, 500, 0);
    EXPECT_EQ(EditingViewScroll.maximum, 500) << "the editing view's maximum was not stored";
    EXPECT_EQ(EditingViewScroll.negatedMinimum, -10) << "the minimum must be stored negated";
    EXPECT_TRUE(layouts.empty()) << "the layout ran at once instead of on the main queue";
    // The record belongs to the editing view alone, so the range 0 to 77 of window 0x5000 leaves
    // 500 in place, though a layout is still queued for that window.
    SetScrollRange(0x5000, 1, 0, 77, 1);
    EXPECT_EQ(EditingViewScroll.maximum, 500) << "another window's range changed the editing view's record";
    EXPECT_EQ(DrainMainQueue(), 2u) << "each call must queue one layout";
    // Asserted because back() on an empty vector is undefined.
    ASSERT_EQ(layouts.size(), 2u) << "the queued layouts did not run";
    EXPECT_EQ(layouts.back(), WindowHandle{0x5000}) << "the layout ran for the wrong window";
}

TEST(WindowHandles, MousePositionAndQDPoint) {
    // The vertical value comes first in this type. Two unequal numbers, one of them negative, make
    // a swap of the axes or a lost sign show up.
    SetMousePosition({-7, 300});  // v, h
    XYPoint position;
    GetMouse(&position);
    EXPECT_EQ(position.x, 300) << "x must be the view's h";
    EXPECT_EQ(position.y, -7) << "y must be the view's v";
    const Point* point = PointToQDPoint({12, 34});
    EXPECT_EQ(point->v, 34) << "v must be y";
    EXPECT_EQ(point->h, 12) << "h must be x";
}

// 14 lacks the 1 bit and only moves the window, 13 lacks the 2 bit and only resizes it, and 15 has
// both bits and does neither.
TEST_F(SDLWindowTest, PositionFlagsSkipTheirSteps) {
    const WindowHandle window = MakeWindow(100, 100, 300, 200);
    const Geometry start = GeometryOf(window);
    ASSERT_EQ(start.width, 300) << "the test window has the wrong width";

    // The size 999 x 999 is there to be ignored; if it were applied, the width and height checks
    // would catch it.
    ASSERT_EQ(SetWindowPosition(window, 0, 50, 60, 999, 999, 14), 1) << "moving a window failed";
    Geometry moved = GeometryOf(window);
    EXPECT_EQ(moved.x, 50) << "flags 14 did not move the window to x";
    EXPECT_EQ(moved.y, 60) << "flags 14 did not move the window to y (counted from the screen's top)";
    EXPECT_EQ(moved.width, 300) << "flags 14 resized the window";
    EXPECT_EQ(moved.height, 200) << "flags 14 resized the window";

    ASSERT_EQ(SetWindowPosition(window, 0, 999, 999, 400, 250, 13), 1) << "resizing a window failed";
    Geometry resized = GeometryOf(window);
    EXPECT_EQ(resized.width, 400) << "flags 13 did not set the width";
    EXPECT_EQ(resized.height, 250) << "flags 13 did not set the height";
    EXPECT_EQ(resized.x, 50) << "flags 13 moved the left edge";
    // The bottom edge starts at 60 + 200 = 260. With the new height of 250 the top must move up to
    // 10, so y does change although the flags ask for no move.
    EXPECT_EQ(resized.y + resized.height, moved.y + moved.height) << "flags 13 must keep the bottom edge";

    // Uses a position and size unlike the current ones, so that any step not skipped would show.
    // The comparison is with the state after the resize.
    ASSERT_EQ(SetWindowPosition(window, 1, 5, 5, 10, 10, 15), 1) << "flags 15 failed";
    const Geometry unchanged = GeometryOf(window);
    EXPECT_EQ(unchanged.x, resized.x) << "flags 15 moved the window";
    EXPECT_EQ(unchanged.y, resized.y) << "flags 15 moved the window";
    EXPECT_EQ(unchanged.width, resized.width) << "flags 15 resized the window";
}

TEST_F(SDLWindowTest, OrderOnlyWithFlagsEleven) {
    const WindowHandle back = MakeWindow(50, 50, 200, 150);
    const WindowHandle front = MakeWindow(80, 80, 200, 150);
    SDL_Window* backWindow = SDLWindowFromHandle(back);
    SDL_Window* frontWindow = SDLWindowFromHandle(front);
    // A negative index means that the order can't be read, and the checks below would then prove
    // nothing.
    if (WindowStackingIndex(backWindow) < 0) {
        GTEST_SKIP() << "the stacking order cannot be read on this video driver";
    }
    const Geometry before = GeometryOf(back);

    // The window system restacks in its own time: wait for the order each call asks for.
    const auto backInFront = [&] {
        // Pumped on every poll so that SDL keeps up with the window system while the test waits.
        SDL_PumpEvents();
        // A higher index is nearer the front.
        return WindowStackingIndex(backWindow) > WindowStackingIndex(frontWindow);
    };
    // Flags 11 lack the 4 bit, and the order is what changes. The size 10 x 10 must be ignored, as
    // the geometry check at the end confirms.
    ASSERT_EQ(SetWindowPosition(back, 1, 0, 0, 10, 10, 11), 1) << "reordering failed";
    EXPECT_TRUE(WaitUntil(30.0, backInFront)) << "z-order 1 did not bring the window to the front";

    // Leaves the window at the back, so the next step can show that flags 15 ignore the same
    // z-order 1 that raised it before.
    ASSERT_EQ(SetWindowPosition(back, 5, 0, 0, 10, 10, 11), 1) << "reordering failed";
    EXPECT_TRUE(WaitUntil(30.0, [&] { return !backInFront(); })) << "z-order 5 did not send the window to the back";

    ASSERT_EQ(SetWindowPosition(back, 1, 0, 0, 10, 10, 15), 1) << "flags 15 failed";
    // Nothing is supposed to change, so there is no condition to wait for. Pumping just gives an
    // unwanted restack time to appear.
    PumpEvents();
    EXPECT_LT(WindowStackingIndex(backWindow), WindowStackingIndex(frontWindow)) << "flags 15 reordered";

    const Geometry after = GeometryOf(back);
    EXPECT_EQ(after.x, before.x) << "reordering moved the window";
    EXPECT_EQ(after.width, before.width) << "reordering resized the window";

    EXPECT_EQ(OrderWindowFront(back), 1) << "OrderWindowFront failed";
    EXPECT_TRUE(WaitUntil(30.0, backInFront)) << "OrderWindowFront did not bring the window to the front";
}

TEST_F(SDLWindowTest, HideFromAWorkerWaitsForTheMainQueue) {
    const WindowHandle window = MakeWindow(100, 100, 200, 100);
    ASSERT_TRUE(IsWindowVisible(window)) << "the test window is not shown";

    // The answer 1 means that the hide was accepted, not that it has happened. This thread runs
    // the main queue and is blocked waiting for the worker, so a HideWindow that waited for its
    // queued work could not return in time.
    EXPECT_EQ(HideOnWorker(window), 1) << "HideWindow on a worker refused a real window";
    PumpEvents();
    EXPECT_TRUE(IsWindowVisible(window)) << "the worker hid the window itself instead of queueing the work";
    EXPECT_EQ(MainQueueLength(), 1u) << "the hide was not queued";

    // The queue is drained on the main thread, and it is here that the window actually disappears.
    EXPECT_EQ(DrainMainQueue(), 1u) << "the queued hide did not run";
    EXPECT_FALSE(IsWindowVisible(window)) << "the window is still shown after the main queue ran";

    EXPECT_EQ(ShowWindow(window, 5), 1) << "ShowWindow 5 failed";
    EXPECT_EQ(ShowWindow(window, 1), 0) << "ShowWindow 1 must do nothing";
    // Makes sure the window is shown again before the next check, so that IsWindowVisible can only
    // turn false through ShowWindow 0.
    SDL_ShowWindow(SDLWindowFromHandle(window));
    EXPECT_EQ(ShowWindow(window, 0), 1) << "ShowWindow 0 failed";
    // No drain comes before this check, because a hide asked for on the main thread takes effect
    // without the queue.
    EXPECT_FALSE(IsWindowVisible(window)) << "ShowWindow 0 on the main thread did not hide at once";
}

TEST_F(SDLWindowTest, QueuedHideOfADestroyedWindowDoesNothing) {
    const WindowHandle window = MakeWindow(100, 100, 200, 100);
    EXPECT_EQ(HideOnWorker(window), 1) << "HideWindow on a worker refused a real window";
    // The pointer is fetched while the window still exists, as the handle can't be relied on to
    // lead to it afterwards.
    SDL_Window* sdlWindow = SDLWindowFromHandle(window);
    // Cleared so that TearDown doesn't destroy the same window a second time.
    windows.clear();
    SDL_DestroyWindow(sdlWindow);
    // The hide was queued while the window existed and runs after it is gone, so it has to notice
    // that and do nothing, yet still count as one finished item.
    EXPECT_EQ(DrainMainQueue(), 1u) << "the queued hide did not come off the queue";
}

TEST_F(SDLWindowTest, TitleAndDrawingContext) {
    const WindowHandle window = MakeWindow(100, 100, 320, 240);
    SetWindowTitle(window, u"Korvo \u00e9");
    // SDL keeps titles in UTF-8, so the UTF-16 letter U+00E9 must come back as the bytes C3 A9.
    EXPECT_STREQ(SDL_GetWindowTitle(SDLWindowFromHandle(window)), "Korvo \xc3\xa9") << "the title was not set";

    cairo_t* context = GetWindowCGContext(window);
    ASSERT_NE(context, nullptr) << "no drawing context for a real window";
    // The surface still belongs to the context and is not released separately.
    cairo_surface_t* surface = cairo_get_target(context);
    EXPECT_EQ(cairo_image_surface_get_width(surface), 320) << "the context is not the window's width";
    EXPECT_EQ(cairo_image_surface_get_height(surface), 240) << "the context is not the window's height";
    // The caller owns the context that GetWindowCGContext returned and has to release it.
    cairo_destroy(context);
}
