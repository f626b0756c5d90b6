// The main view on a real window: its presence and redraw requests, the drawing pass (backing scale,
// view rectangle, the idle-loop gate, the cleared frame on screen) and the tick (the main-thread queue,
// redraw pacing, window events handed to the owner).
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include <GL/gl.h>

#include "gui/toolkit/main_view_presence.h"
#include "gui/frame_drawing.h"
#include "gui/toolkit/green_screen_option.h"
#include "gui/main_opengl_view.h"
#include "gui/toolkit/view_rects.h"
#include "platform/backing_scale.h"
#include "platform/clocks.h"
#include "platform/main_queue.h"
#include "platform/main_window_slots.h"
#include "platform/settings_store.h"
#include "platform/timers.h"
#include "scripting/host/command_contexts.h"
#include "support/wait_until.h"

namespace {

// At file scope because the callback below is a free function with no fixture to write to. It
// outlasts each test, so SetUp empties it before making the view.
std::vector<uint32_t> ownerEvents;

void RecordOwnerEvent(const SDL_Event& event) { ownerEvents.push_back(event.type); }

// The fixture owns both the SDL window and the view drawn on it. The view holds on to the window,
// so it has to be destroyed first. Tests may destroy or remake the view themselves, because
// resetting an empty pointer in TearDown does nothing.
class MainOpenGLView : public testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 200;

    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("view test", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        // Registered before the view is made, so a lookup through the slot can already find the
        // window while the view is being constructed.
        MainWindowSlots[kMainWindowSlot] = WindowHandleFromSDL(window_);
        ownerEvents.clear();
        view_ = std::make_unique<QDOpenGLView>(window_, 3, RecordOwnerEvent);
    }

    void TearDown() override {
        view_.reset();
        MainWindowSlots[kMainWindowSlot] = 0;
        // TearDown also runs when an assertion in SetUp fails, so the window may never have been
        // made.
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // These globals steer drawing and layout and would otherwise carry over into the next
        // test, for example leaving the loop marked idle.
        GreenScreen = 0;
        BackingScaleX = 1.0f;
        BackingScaleY = 1.0f;
        RelayoutPending = 0;
        TkLoopActive = 0;
        NestedAppCommandDepth = 0;
    }

    SDL_Window* window_ = nullptr;
    std::unique_ptr<QDOpenGLView> view_;
};

TEST_F(MainOpenGLView, TheMainViewIsPresentWhileItExistsAndAnswersRedrawRequests) {
    EXPECT_TRUE(MainViewExists) << "making the main view should raise MainViewExists";
    EXPECT_EQ(QDOpenGLView::MainView(), view_.get());
    // Drawing first lowers the redraw mark, so the mark seen after the request can only come from
    // the request.
    view_->drawRectContents(1);
    EXPECT_FALSE(view_->needsDisplay());
    RequestMainViewRedraw();
    EXPECT_TRUE(view_->needsDisplay()) << "a redraw request should mark the main view for drawing";
    view_.reset();
    EXPECT_FALSE(MainViewExists) << "the main view's end should lower MainViewExists";
    EXPECT_EQ(QDOpenGLView::MainView(), nullptr);
    RequestMainViewRedraw();  // no view: nothing to mark
}

TEST_F(MainOpenGLView, TheDrawingPassMeasuresTheWindowAndShowsTheClearedFrame) {
    // A deliberately wrong density: the pass must measure 1.0 over the 2.0 set here, and that
    // difference is what raises RelayoutPending.
    BackingScaleX = 2.0f;
    BackingScaleY = 2.0f;
    GreenScreen = 1;
    view_->drawRectContents(1);
    EXPECT_EQ(BackingScaleX, 1.0f) << "a plain display has one pixel per point";
    EXPECT_EQ(BackingScaleY, 1.0f);
    EXPECT_EQ(RelayoutPending, 1) << "a new density asks for a new layout";
    EXPECT_EQ(MainViewRect.bottom, kHeight);
    EXPECT_EQ(MainViewRect.right, kWidth);
    EXPECT_EQ(MainViewRect.top, 0);
    EXPECT_EQ(MainViewRect.left, 0);

    // Lowered by hand, so a second pass that wrongly saw a change would show up as 1 again.
    RelayoutPending = 0;
    view_->drawRectContents(1);
    EXPECT_EQ(RelayoutPending, 0) << "the same density must not ask for a new layout again";

    // The frame the pass draws, read back before it is swapped.
    DrawViewContents(1, 0, 3, 1);
    uint8_t rgba[4] = {};
    // The back buffer holds the frame just drawn; its contents are undefined after a swap. One
    // RGBA pixel from the middle of the view fills the four bytes exactly.
    glReadBuffer(GL_BACK);
    glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[1], 177) << "the frame should be the green-screen clear";
    EXPECT_EQ(rgba[2], 64);
}

TEST_F(MainOpenGLView, AnUnforcedPassWhileTheLoopIdlesDrawsNothing) {
    // An empty rectangle serves as the marker: a pass that draws fills in the window's size, so a
    // bottom still at 0 means nothing was drawn.
    MainViewRect = {0, 0, 0, 0};
    TkLoopActive = 1;
    view_->drawRectContents(0);
    EXPECT_EQ(MainViewRect.bottom, 0) << "idle in the run loop, an unforced pass must not draw";
    view_->drawRect();
    EXPECT_EQ(MainViewRect.bottom, kHeight) << "the window system's drawing pass opens its own command bracket";
}

TEST_F(MainOpenGLView, TheTickDrainsTheMainQueueAndHandsWindowEventsToTheOwner) {
    int ran = 0;
    PostToMainQueue([&ran] { ++ran; });
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL copies the event into its queue, so the local variable need not outlive the call.
    SDL_PushEvent(&quit);
    // The wait ends as soon as the posted work has run, without waiting for the quit event. The
    // check on ownerEvents therefore also needs that event to be delivered by the time those
    // timers have run.
    WaitUntil(30.0, [&ran] {
        RunDueTimers();
        return ran != 0;
    });
    EXPECT_EQ(ran, 1) << "the view's 1 ms timer should run the posted work";
    // Searches the list instead of comparing it whole, since a real window can deliver other
    // events as well.
    EXPECT_NE(std::find(ownerEvents.begin(), ownerEvents.end(), SDL_QUIT), ownerEvents.end())
        << "a quit event should reach the window's owner";
}

TEST_F(MainOpenGLView, TheTimerMarksTheViewOnlyOnceTheFrameIntervalHasPassed) {
    view_->timerFired();  // the first tick starts the pacing
    // Clears any mark left by the first tick, so the next check sees only what the second tick
    // does.
    view_->drawRectContents(1);
    LastRedrawTick = static_cast<int32_t>(GetTickCount());
    view_->timerFired();
    EXPECT_FALSE(view_->needsDisplay()) << "right after a redraw the view waits for the next frame";
    // Moves the last redraw 1000 ms into the past instead of sleeping. The subtraction is
    // unsigned, so it wraps cleanly even when the tick count is small.
    LastRedrawTick = static_cast<int32_t>(GetTickCount() - 1000);
    view_->timerFired();
    EXPECT_TRUE(view_->needsDisplay()) << "a second after the last redraw the view is due";
    EXPECT_GE(static_cast<int32_t>(GetTickCount() - static_cast<uint32_t>(LastRedrawTick)), 0)
        << "the redraw time should move to now";
}

TEST_F(MainOpenGLView, ScrollBarsRestHalfVisibleOnlyWhenTheSettingSaysAlways) {
    EXPECT_EQ(ScrollBarIdleAlpha, 0.0f) << "without the setting the panels' scroll bars rest hidden";
    // The view is remade after each write because the tests expect the setting to take effect when
    // a view is constructed. The old one must go first: assigning a new view directly would
    // construct it while the old one still existed, and the old one's destructor would run last.
    view_.reset();
    WriteSettingString(nullptr, u"AppleShowScrollBars", u"Always", kSettingCurrentUser);
    view_ = std::make_unique<QDOpenGLView>(window_, 3, RecordOwnerEvent);
    EXPECT_EQ(ScrollBarIdleAlpha, 0.5f) << "\"Always\" should leave the scroll bars half visible";
    view_.reset();
    WriteSettingString(nullptr, u"AppleShowScrollBars", u"WhenScrolling", kSettingCurrentUser);
    view_ = std::make_unique<QDOpenGLView>(window_, 3, RecordOwnerEvent);
    EXPECT_EQ(ScrollBarIdleAlpha, 0.0f);
    WriteSettingString(nullptr, u"AppleShowScrollBars", u"", kSettingCurrentUser);
}

}  // namespace
