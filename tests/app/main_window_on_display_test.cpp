// The real main window on the test display with a Tk interpreter for its menu: it cannot be made
// smaller than 960 x 685 and remembers its frame, moves and resizes reach GetWindowRect, a close ends
// the run loop only when neither the save question nor the question to cancel fepping is turned down,
// F10 posts the menu with validated items, highlighting reaches the hover help, choosing an item runs
// its command, and a key equivalent runs its item instead of reaching the view. The menu's dispatchers
// and the close questions are fakes.
#include <gtest/gtest.h>

#include <SDL.h>
#include <tcl.h>

#include <string>
#include <vector>

#include "app/shell/main_menu.h"
#include "app/shell/main_window_controller.h"
#include "gui/toolkit/main_window_state.h"
#include "gui/main_opengl_view.h"
#include "platform/main_window_slots.h"
#include "platform/settings_store.h"
#include "platform/system_string.h"
#include "platform/window_changes.h"
#include "support/wait_until.h"
#include "tk_interpreter_fixture.h"

namespace {

// Puts the program's own controller, window and menu under test by swapping its table of calls for
// one that writes commands and close questions into a shared list. The fixture installs that table
// before it makes the controller and takes it out after freeing it. A test acts on the window, by
// SDL call, pushed key or Tk script, and then uses RunUntil to keep the view and Tk going until
// the result shows. A test that makes the controller again and still needs the window must fetch
// it from its slot once more.
std::vector<std::string> commands;
// The answers of the fake close questions. The fakes read them when they are called, so a test
// sets them before it closes the window.
bool saveCancelled = false;
bool feppingBusy = false;
bool feppingCancelled = false;

// Starts from the default table, so entries not replaced here keep their real behaviour. The
// lambdas capture nothing and work through the globals above.
MainWindowCalls FakeCalls() {
    MainWindowCalls fake = DefaultMainWindowCalls();
    fake.fileMenuCommand = [](uint32_t id) { commands.push_back("File " + std::to_string(id)); };
    fake.editMenuCommand = [](uint32_t id) { commands.push_back("Edit " + std::to_string(id)); };
    fake.viewMenuCommand = [](int32_t id) { commands.push_back("View " + std::to_string(id)); };
    fake.helpMenuCommand = [](uint32_t id) { commands.push_back("Help " + std::to_string(id)); };
    // Every item enabled: these tests follow keys and clicks to their commands, not the items' states.
    fake.menuCommandState = [](uint32_t, bool) { return 0u; };
    // True lets the close go on and false stops it, hence the negation.
    fake.promptSaveChangedFeps = [](int32_t) {
        commands.push_back("save question");
        return !saveCancelled;
    };
    fake.fepperIsBusy = [] { return feppingBusy; };
    fake.fepperCancelAll = [] {
        commands.push_back("cancel fepping");
        return feppingCancelled;
    };
    return fake;
}

// Installs the fakes, makes a new main window for each test and undoes both afterwards.
class MainWindowOnDisplay : public TkInterpreterFixture {
protected:
    void SetUp() override {
        TkInterpreterFixture::SetUp();
        // A skip or fatal failure in the base only leaves the base's own SetUp, so without this
        // check the code below would go on without an interpreter.
        if (IsSkipped() || HasFatalFailure()) return;
        commands.clear();
        saveCancelled = false;
        feppingBusy = false;
        fake = FakeCalls();
        // The table is handed over by address, so it is a member that lives until TearDown has put
        // the old one back. It goes in before the controller is made, so that creation already
        // sees the fakes.
        previous = SetMainWindowCalls(&fake);
        ASSERT_TRUE(CreateMainWindowController()) << "the main window could not be made";
        window = SDLWindowFromHandle(MainWindowSlots[kMainWindowSlot]);
        ASSERT_NE(window, nullptr) << "the main window's slot is empty";
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp; both pointers are then null and there is
        // nothing to undo. The controller is freed first, so calls it makes while it goes still
        // meet the fakes.
        if (previous != nullptr || window != nullptr) {
            FreeMainWindowController();
            SetMainWindowCalls(previous);
        }
        TkInterpreterFixture::TearDown();
    }
    // Runs the view's ticks and Tk's events until done holds.
    bool RunUntil(const std::function<bool()>& done) {
        // Each round ticks the view if there is one, then drains Tk without blocking
        // (Tcl_DoOneEvent gives 0 once no event is ready), and only then asks done.
        return WaitUntil(10.0, [&] {
            if (QDOpenGLView::MainView() != nullptr) QDOpenGLView::MainView()->tick();
            while (Tcl_DoOneEvent(TCL_DONT_WAIT | TCL_ALL_EVENTS) != 0) {
            }
            return done();
        });
    }
    // A failing script is reported with its text and Tcl's error, but the test goes on, and the
    // error text is returned as the result.
    std::string Tcl(const std::string& script) {
        EXPECT_EQ(Tcl_Eval(interp, script.c_str()), TCL_OK) << script << ": " << Tcl_GetStringResult(interp);
        return Tcl_GetStringResult(interp);
    }
    // SDL_PushEvent gives 1 for a queued event and 0 when an event filter drops it. False
    // therefore means that the key was taken before it reached the queue the view is fed from.
    bool PushKey(SDL_Scancode scancode) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = SDL_GetWindowID(window);
        event.key.state = SDL_PRESSED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        return SDL_PushEvent(&event) == 1;
    }
    MainWindowCalls fake{};
    const MainWindowCalls* previous = nullptr;
    SDL_Window* window = nullptr;
};

TEST_F(MainWindowOnDisplay, TheWindowKeepsItsMinimumAndReportsItsFrame) {
    // Both sizes lie below the minimum, so width and height must each be raised.
    SDL_SetWindowSize(window, 500, 300);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_GE(width, 960) << "the window became narrower than 960 points";
    EXPECT_GE(height, 685) << "the window became lower than 685 points";

    SDL_SetWindowSize(window, 1100, 720);
    SDL_SetWindowPosition(window, 40, 30);
    Rect32 frame{};
    const bool reached = RunUntil([&] {
        GetWindowRect(0, &frame);
        // At-least comparisons also accept a frame that counts the window's borders. The wait is
        // needed because a window system may carry out moves and resizes later.
        return frame.right - frame.left >= 1100 && frame.bottom - frame.top >= 720 && frame.left >= 40;
    });
    EXPECT_TRUE(reached) << "the move and resize did not reach GetWindowRect: " << frame.top << " " << frame.left
                         << " " << frame.bottom << " " << frame.right;
}

TEST_F(MainWindowOnDisplay, TheFrameIsRememberedForTheNextStart) {
    SDL_SetWindowSize(window, 1010, 700);
    SDL_SetWindowPosition(window, 70, 60);
    // The frame is stored on closing, so the move must have arrived before the controller is
    // freed.
    RunUntil([&] {
        int x = 0;
        int y = 0;
        SDL_GetWindowPosition(window, &x, &y);
        return x == 70 && y == 60;
    });
    // The stored text is left, top, width and height, separated by spaces.
    FreeMainWindowController();
    EXPECT_EQ(WideToUtf8(ReadSettingString(nullptr, u"QDWindow", u"", kSettingCurrentUser)), "70 60 1010 700")
        << "closing did not remember the frame under \"QDWindow\"";
    ASSERT_TRUE(CreateMainWindowController()) << "the main window could not be made again";
    window = SDLWindowFromHandle(MainWindowSlots[kMainWindowSlot]);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 1010) << "the next start did not open at the remembered width";
    EXPECT_EQ(height, 700) << "the next start did not open at the remembered height";

    // A remembered frame below the minimum opens at the minimum.
    FreeMainWindowController();
    // Written after the free, because closing stores the window's own frame under the same name
    // and would overwrite this one.
    WriteSettingString(nullptr, u"QDWindow", u"10 10 400 300", kSettingCurrentUser);
    ASSERT_TRUE(CreateMainWindowController()) << "the main window could not be made a third time";
    window = SDLWindowFromHandle(MainWindowSlots[kMainWindowSlot]);
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 960) << "a small remembered frame must open 960 points wide";
    EXPECT_EQ(height, 685) << "a small remembered frame must open 685 points high";

    // A remembered place on no display (the display is gone) opens on the display.
    FreeMainWindowController();
    WriteSettingString(nullptr, u"QDWindow", u"5000 4000 1000 700", kSettingCurrentUser);
    ASSERT_TRUE(CreateMainWindowController()) << "the main window could not be made a fourth time";
    window = SDLWindowFromHandle(MainWindowSlots[kMainWindowSlot]);
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0) << "the test display has no bounds";
    EXPECT_LT(x, display.x + display.w) << "a frame remembered off the display must open on it";
    EXPECT_LT(y, display.y + display.h) << "a frame remembered off the display must open on it";
    SDL_GetWindowSize(window, &width, &height);
    // 1000 is above the minimum of 960, so the minimum cannot be what set this width.
    EXPECT_EQ(width, 1000) << "the remembered size must stay when only the place is lost";
}

TEST_F(MainWindowOnDisplay, ClosingAsksToSaveAndToCancelFeppingBeforeTheLoopEnds) {
    struct Case {
        const char* what;
        bool cancelSave;
        bool busy;
        bool cancelFepping;
        std::vector<std::string> asked;
        bool quits;
    };
    // Saving is asked about first, and a refusal there ends the close before fepping is mentioned.
    // The second question comes up only while fepping is busy.
    const Case cases[] = {
        {"the save question is cancelled", true, false, false, {"save question"}, false},
        {"cancelling the running fepping is declined", false, true, false, {"save question", "cancel fepping"}, false},
        {"the running fepping is cancelled", false, true, true, {"save question", "cancel fepping"}, true},
        {"nothing is to be saved", false, false, false, {"save question"}, true},
    };
    for (const Case& c : cases) {
        // Each close starts from a fresh main window.
        FreeMainWindowController();
        ASSERT_TRUE(CreateMainWindowController()) << "the main window could not be made for: " << c.what;
        // Cleared after the window is made, so the list holds only what the close itself asks.
        commands.clear();
        saveCancelled = c.cancelSave;
        feppingBusy = c.busy;
        feppingCancelled = c.cancelFepping;
        MainWindowController()->windowPerformClose();
        // The wait ends once a question is recorded. The whole list is compared straight after, so
        // the second question must have followed without further rounds.
        ASSERT_TRUE(RunUntil([] { return !commands.empty(); })) << "closing did not ask to save when " << c.what;
        EXPECT_EQ(commands, c.asked) << "the questions asked when " << c.what;
        EXPECT_EQ(ApplicationQuitRequested(), c.quits)
            << (c.quits ? "the run loop must end when " : "the window must stay open when ") << c.what;
    }
}

TEST_F(MainWindowOnDisplay, F10PostsTheValidatedMenuAndAnItemRuns) {
    EXPECT_FALSE(PushKey(SDL_SCANCODE_F10)) << "F10 must not reach the view";
    // Pushing the key does not wait for the menu: Tk maps it while its events are handled.
    ASSERT_TRUE(RunUntil([&] { return Tcl(std::string("winfo ismapped ") + kMainMenuPath) == "1"; }))
        << "F10 did not post the main menu";
    std::string help;
    int32_t index = 0;
    // Gives the Tk path of the submenu that holds the item and the item's index there, which the
    // scripts below are built from.
    ASSERT_TRUE(MainMenuEntryOf("menuHelpOnlineFAQs:", &help, &index)) << "the menu lacks the online FAQs item";
    // The fake command state enables everything, so this disabled state must come from the menu's
    // own validation.
    EXPECT_EQ(Tcl(help + " entrycget " + std::to_string(index) + " -state"), "disabled")
        << "posting must validate the items: the online FAQs must be disabled";
    ASSERT_TRUE(MainMenuEntryOf("menuHelpCredits:", &help, &index)) << "the menu lacks the Credits item";
    EXPECT_EQ(Tcl(help + " entrycget " + std::to_string(index) + " -state"), "normal") << "Credits must be enabled";

    std::string file;
    ASSERT_TRUE(MainMenuEntryOf("menuFileNewFep:", &file, &index)) << "the menu lacks New Fep";
    // The entry is made active before the event is sent, so that a handler asking for the active
    // entry finds New Fep.
    Tcl(file + " activate " + std::to_string(index));
    Tcl("event generate " + file + " <<MenuSelect>>");
    EXPECT_EQ(HighlightedMenuCommand, 400u) << "the highlighted New Fep item must reach the hover help";
    Tcl(file + " invoke " + std::to_string(index));
    EXPECT_EQ(commands, std::vector<std::string>{"File 400"}) << "choosing New Fep did not run command 400";
    Tcl(std::string(kMainMenuPath) + " unpost");
    // 0 stands for no highlighted command.
    EXPECT_TRUE(RunUntil([] { return HighlightedMenuCommand == 0; })) << "closing the menu must clear the highlight";
}

TEST_F(MainWindowOnDisplay, AKeyEquivalentRunsItsItemInsteadOfReachingTheView) {
    // A false result shows only that the key was taken; the wait below shows that its command ran.
    EXPECT_FALSE(PushKey(SDL_SCANCODE_L)) << "L is Loop Selection's key and must not reach the view";
    EXPECT_TRUE(RunUntil([] { return !commands.empty(); })) << "the key equivalent did not run its item";
    EXPECT_EQ(commands, std::vector<std::string>{"Edit 514"}) << "L must run Loop Selection";
    EXPECT_TRUE(PushKey(SDL_SCANCODE_Q)) << "a key without an item must reach the view";
}

}  // namespace
