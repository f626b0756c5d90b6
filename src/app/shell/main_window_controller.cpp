// The main window's controller (see main_window_controller.h). Sections: the calls; the controller's
// window handling; the menu actions, validation and highlighting and the colour panel's action; making
// and freeing the main window with its remembered frame. Relies on SDL for the window, the main view of
// gui/main_opengl_view.h, the command brackets of scripting/host/command_contexts.h, the Tk menu tree
// of app/shell/main_menu.h and the settings store. Main thread.
#include "app/shell/main_window_controller.h"
#include "gui/toolkit/main_window_state.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "app/dialogs/colour_panel.h"
#include "app/dialogs/preferences_dialog.h"
#include "app/shell/main_menu.h"
#include "app/shell/menu_commands.h"
#include "platform/startup_flags.h"
#include "app/activation/fep_activation.h"
#include "app/commands/layer_colour.h"
#include "app/fepper/fepper_helpers.h"
#include "engine/fepper/fepper_processes.h"
#include "gui/frame_drawing.h"
#include "platform/gui_activity.h"
#include "gui/in_window_menus.h"
#include "gui/main_opengl_view.h"
#include "gui/popup_menu.h"
#include "gui/menu_command_state.h"
#include "gui/menu_window.h"
#include "platform/main_window_slots.h"
#include "platform/settings_store.h"
#include "platform/system_string.h"
#include "platform/window_calls.h"
#include "scripting/editor/script_editor_window.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/python_host.h"
#include "scripting/events/script_window_focus.h"
#include "scripting/events/script_windows.h"
#include "app/commands/fep_file_commands.h"


// ---- The calls ----

namespace {

// Entries are matched to the fields of MainWindowCalls by position, so a change to the struct's
// order must be repeated here.
const MainWindowCalls kDefaultCalls = {
    FileMenuCommand,       EditMenuCommand,        ViewMenuCommand, HelpMenuCommand,
    FepSwitchToPrevious,   OpenFepScriptObjectTreePdf, ShowPreferencesDialog, PromptSaveChangedFeps,
    FepperIsBusy,          FepperCancelAll,        MenuCommandState,      DLSetLayerColour,
};
// Never null, as SetMainWindowCalls turns null into the default table; the methods below therefore
// call through it without a check.
const MainWindowCalls* currentCalls = &kDefaultCalls;

// The frame autosave's settings name and the text it keeps: "x y width height" of the window.
constexpr const char16_t* kFrameAutosaveName = u"QDWindow";

// Set by RequestApplicationQuit and cleared when a new main window is made, so an earlier request
// does not carry over to it.
bool quitRequested = false;
// Pairs one SDL_InitSubSystem with one SDL_QuitSubSystem: SDL counts the starts of a subsystem, so
// a second start would need a second quit.
bool videoStarted = false;
std::unique_ptr<QDWindowController> controller;
// Owns the view, while the controller's openGLView_ only borrows it. The view is therefore freed
// after the controller and before the SDL window.
std::unique_ptr<QDOpenGLView> mainView;

// Closes the in-window menu-bar menus and the popup menu.
void CloseInWindowMenus() {
    CloseMenuBarMenus(1);
    ClosePopupMenu();
}

// The view outlives the controller for a moment in FreeMainWindowController, hence the null check.
void HandleMainWindowEvent(const SDL_Event& event) {
    if (controller != nullptr) controller->handleWindowEvent(event);
}

}  // namespace

const MainWindowCalls& DefaultMainWindowCalls() { return kDefaultCalls; }

// Keeps the pointer, not a copy, so the table must live as long as it is in use. The answer is the
// table used before, which a caller can pass back to restore it.
const MainWindowCalls* SetMainWindowCalls(const MainWindowCalls* calls) {
    const MainWindowCalls* previous = currentCalls;
    currentCalls = calls != nullptr ? calls : &kDefaultCalls;
    return previous;
}

// ---- The controller's window handling ----

QDWindowController::QDWindowController(SDL_Window* window) : window_(window) {}

// The menu tree and its key filter keep a bare pointer to this controller, so they must go before
// it does.
QDWindowController::~QDWindowController() { DestroyMainMenu(); }

void QDWindowController::windowDidLoad() {
    SDL_SetWindowMinimumSize(window_, kMainWindowMinWidth, kMainWindowMinHeight);
    BuildMainMenu(this);
    // A repeated call keeps the view already made; making another would free the one openGLView_
    // points to.
    if (openGLView_ == nullptr) {
        mainView = std::make_unique<QDOpenGLView>(window_, 3, HandleMainWindowEvent);
        openGLView_ = mainView.get();
    }
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    // SDL need not send a move or resize event for a new window, so the first frame is stored
    // here.
    currentFrame(&x, &y, &width, &height);
    setWindowRect(x, y, width, height);
}

void QDWindowController::menuBarClick() { CloseInWindowMenus(); }

void QDWindowController::windowDidBecomeKey() {
    BeginAppCommand(true, false);
    AppIsActive = 1;
    // The second argument chooses between really showing or hiding the windows (true) and only
    // marking them (false, as in windowDidResignKey).
    SetScriptWindowsVisible(true, true);
    EndAppCommand();
}

// Has three outcomes: with the pointer over a menu window nothing changes, with the focus in a
// script's window the script windows are only marked, and otherwise the application turns inactive
// and its menus, script windows and tooltip are taken away.
void QDWindowController::windowDidResignKey() {
    // Focus going to another program stands for a click elsewhere: the in-window menus close.
    if (PointerOverMenuWindow()) return;
    // Focus moving to a running script's own Tk window is not leaving the application: as for a
    // click in any other window of ours, the script windows are only marked, nothing is hidden, and
    // the application stays active.
    if (ScriptWindowHoldsInputFocus()) {
        BeginAppCommand(true, false);
        SetScriptWindowsVisible(false, false);
        EndAppCommand();
        return;
    }
    BeginAppCommand(true, false);
    AppIsActive = 0;
    CloseInWindowMenus();
    SetScriptWindowsVisible(false, true);
    HideCurrentTooltip();
    EndAppCommand();
}

// Hides the script windows with the main window but leaves AppIsActive alone; that flag follows
// the focus events only.
void QDWindowController::windowWillMiniaturize() {
    BeginAppCommand(true, false);
    SetScriptWindowsVisible(false, true);
    EndAppCommand();
}

void QDWindowController::windowDidDeminiaturize() {
    BeginAppCommand(true, false);
    SetScriptWindowsVisible(true, true);
    EndAppCommand();
}

void QDWindowController::windowWillEnterFullScreen() { MainWindowFullScreen = 1; }

void QDWindowController::windowWillExitFullScreen() { MainWindowFullScreen = 0; }

// Runs after windowDidResize for the same SDL event, so the frame is stored a second time; what it
// adds is bringing the script windows back on screen.
void QDWindowController::windowDidExitFullScreen() {
    BeginAppCommand(true, false);
    SetScriptWindowsVisible(true, true);
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    currentFrame(&x, &y, &width, &height);
    setWindowRect(x, y, width, height);
    RelayoutPending = 1;
    RepositionScriptWindows();
    EndAppCommand();
}

// The top is worked out from the already truncated bottom, not from y, so fractions can move it: y
// 10.2 and height 100.5 give bottom 110 and top 9. Whole numbers, as currentFrame delivers, come
// through unchanged: 5, 30, 800, 600 is stored as top 30, left 5, bottom 630, right 805.
void QDWindowController::setWindowRect(double x, double y, double width, double height) {
    const int32_t bottom = static_cast<int32_t>(std::trunc(y + height));
    const int32_t right = static_cast<int32_t>(std::trunc(x + width));
    const int32_t top = static_cast<int32_t>(std::trunc(bottom - height));
    const int32_t left = static_cast<int32_t>(std::trunc(x));
    StoredWindowFrame = Rect32{top, left, bottom, right};
}

void QDWindowController::windowDidResize() {
    BeginAppCommand(true, false);
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    currentFrame(&x, &y, &width, &height);
    // The new frame is stored before the script windows are repositioned, so code that reads
    // StoredWindowFrame meanwhile finds the present size.
    setWindowRect(x, y, width, height);
    RelayoutPending = 1;
    RecordGuiActivity(0);
    RepositionScriptWindows();
    EndAppCommand();
}

// Unlike a resize, a move asks for no new layout, since the size of the contents is the same.
void QDWindowController::windowDidMove() {
    BeginAppCommand(true, false);
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    currentFrame(&x, &y, &width, &height);
    setWindowRect(x, y, width, height);
    RepositionScriptWindows();
    EndAppCommand();
}

// Queues the same event the window's own close button causes, so closing from the menu also passes
// through handleWindowEvent and windowShouldClose. Nothing is closed yet when this returns.
void QDWindowController::windowPerformClose() {
    if (window_ == nullptr) return;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = SDL_GetWindowID(window_);
    SDL_PushEvent(&event);
}

// The save prompt comes first, so refusing it leaves a running Fepper untouched. Cancelling is
// requested only while the Fepper is busy, and if that fails the window stays open.
bool QDWindowController::windowShouldClose() {
    if (!currentCalls->promptSaveChangedFeps(1)) return false;
    if (currentCalls->fepperIsBusy() && !currentCalls->fepperCancelAll()) return false;
    return true;
}

// Reached from both the close request and SDL_QUIT, always just before RequestApplicationQuit; it
// does not destroy the window, which is left to FreeMainWindowController.
void QDWindowController::windowWillClose() {
    SetScriptWindowsVisible(false, true);
    CloseInWindowMenus();
    CloseFepScriptEditor();
}

void QDWindowController::handleWindowEvent(const SDL_Event& event) {
    // This path does not call windowShouldClose, so neither the save prompt nor a busy Fepper can
    // hold up the quit.
    if (event.type == SDL_QUIT) {
        // Only a termination signal sends it (closing the window sends a close request): quit as asked.
        windowWillClose();
        RequestApplicationQuit();
        return;
    }
    // Events of other SDL windows are dropped by their id; without the test, losing focus or
    // closing elsewhere would act on the main window.
    if (event.type != SDL_WINDOWEVENT || event.window.windowID != SDL_GetWindowID(window_)) return;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            if (windowShouldClose()) {
                windowWillClose();
                RequestApplicationQuit();
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            windowDidBecomeKey();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            windowDidResignKey();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            windowWillMiniaturize();
            break;
        case SDL_WINDOWEVENT_RESTORED:
            windowDidDeminiaturize();
            break;
        case SDL_WINDOWEVENT_MOVED:
            windowDidMove();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // SDL 2 has no event of its own for full screen, so a change is found by comparing the
            // window's flag with fullScreen_, the state at the last size change.
            const bool fullScreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
            if (fullScreen && !fullScreen_) windowWillEnterFullScreen();
            if (!fullScreen && fullScreen_) windowWillExitFullScreen();
            // Must be worked out before fullScreen_ is overwritten. On leaving full screen the
            // order is windowWillExitFullScreen, windowDidResize, windowDidExitFullScreen, so
            // MainWindowFullScreen is already 0 when the new layout is requested.
            const bool left = fullScreen_ && !fullScreen;
            fullScreen_ = fullScreen;
            windowDidResize();
            if (left) windowDidExitFullScreen();
            break;
        }
        default:
            break;
    }
}

// Gives the outer frame, decorations included, with y counted from the top of display 0. A client
// area of 800 by 600 at (105, 130), with borders of 5 at the sides and bottom and 25 at the top,
// gives x 100, y 105, width 810, height 630 when that display starts at 0.
void QDWindowController::currentFrame(double* x, double* y, double* width, double* height) const {
    int left = 0;
    int top = 0;
    int w = 0;
    int h = 0;
    SDL_GetWindowPosition(window_, &left, &top);
    SDL_GetWindowSize(window_, &w, &h);
    int borderTop = 0;
    int borderLeft = 0;
    int borderBottom = 0;
    int borderRight = 0;
    // Not every video driver can tell the border sizes; with zeros the frame is simply the client
    // area.
    if (SDL_GetWindowBordersSize(window_, &borderTop, &borderLeft, &borderBottom, &borderRight) != 0) {
        borderTop = borderLeft = borderBottom = borderRight = 0;
    }
    SDL_Rect display{};
    const int displayTop = SDL_GetDisplayBounds(0, &display) == 0 ? display.y : 0;
    *x = left - borderLeft;
    *y = top - borderTop - displayTop;
    *width = w + borderLeft + borderRight;
    *height = h + borderTop + borderBottom;
}

// ---- Menu actions, validation and highlighting ----

uint32_t QDWindowController::getQDMenuAction(const char* selector) {
    // An unknown selector gives 0, the same value that stands for no highlighted command.
    const MenuSelector* row = FindMenuSelector(selector);
    return row != nullptr ? row->commandId : 0;
}

void QDWindowController::menuWillHighlightItem(const char* selector) {
    HighlightedMenuCommand = selector != nullptr ? getQDMenuAction(selector) : 0;
    RecordGuiActivity(0);
}

void QDWindowController::menuDidClose() {
    HighlightedMenuCommand = 0;
    RecordGuiActivity(0);
}

namespace {

// The fresh title of an item whose title follows the document; empty when the title is fixed.
std::u16string FreshTitle(const MenuSelector& row) {
    // An item whose title depends on the document needs a case here; for the others the empty
    // answer makes validateMenuItem keep the title they have.
    switch (row.commandId) {
        case 151:
        case 152: return HelpMenuTitle(row.commandId);
        case 507: return RepeatLastTitle();
        case 508: return RepeatMoveTitle();
        case 517: return GroupedAudioTitle();
        case 407: return HandOverTitle();
        case 302:
        case 303: return GuidesTitle(row.commandId);
        case 521: return SplitSelectionTitle();
        case 608:
        case 609:
        case 610:
        case 611: return HarmonicTransferTitle(row.commandId);
        default: return u"";
    }
}

// The Help items for online resources, never enabled.
bool IsOnlineHelpItem(uint32_t id) {
    return id == 153 || id == 202 || id == 203 || id == 205 || id == 200 || id == 161 || id == 204;
}

}  // namespace

bool QDWindowController::validateMenuItem(MainMenuItem& item) {
    BeginAppCommand(true, false);
    bool enabled = true;
    const uint32_t id = item.row != nullptr ? item.row->commandId : 0;
    if (item.row != nullptr) {
        std::u16string title = FreshTitle(*item.row);
        if (!title.empty()) item.title = std::move(title);
    }
    // These items are settled without asking menuCommandState, so no answer from it can enable
    // them.
    if (IsOnlineHelpItem(id)) {
        enabled = false;
    } else if (id != 0) {
        // Answers 1 and 2 set or clear the check mark and leave the item enabled; 3 disables it.
        // With 3 or another answer item.checked is not written, so the mark from the previous
        // validation stays, because the menu keeps its items between passes.
        switch (currentCalls->menuCommandState(id, true)) {
            case 1:
                item.checked = true;
                break;
            case 2:
                item.checked = false;
                break;
            case 3:
                enabled = false;
                break;
            default:
                break;
        }
    }
    item.enabled = enabled;
    EndAppCommand();
    return enabled;
}

// The script help and close routes return before BeginAppCommand, so they run outside the command
// bracket; the remaining routes run inside it. An unknown selector does nothing.
void QDWindowController::performMenuAction(const char* selector) {
    const MenuSelector* row = FindMenuSelector(selector);
    if (row == nullptr) return;
    if (row->route == MenuActionRoute::ScriptHelp) {
        currentCalls->openFepScriptObjectTreePdf();
        return;
    }
    if (row->route == MenuActionRoute::CloseWindow) {
        windowPerformClose();
        return;
    }
    BeginAppCommand(true, false);
    switch (row->route) {
        case MenuActionRoute::View:
            currentCalls->viewMenuCommand(static_cast<int32_t>(row->commandId));
            break;
        case MenuActionRoute::Help:
            currentCalls->helpMenuCommand(row->commandId);
            break;
        case MenuActionRoute::Edit:
            currentCalls->editMenuCommand(row->commandId);
            break;
        case MenuActionRoute::File:
            currentCalls->fileMenuCommand(row->commandId);
            break;
        case MenuActionRoute::SwitchFep:
            currentCalls->fepSwitchToPrevious();
            break;
        case MenuActionRoute::Preferences:
            currentCalls->showPreferencesDialog();
            break;
        // Both routes have returned above, so these cases are not reached.
        case MenuActionRoute::ScriptHelp:
        case MenuActionRoute::CloseWindow:
            break;
    }
    EndAppCommand();
}

void QDWindowController::colorUpdate(double red, double green, double blue) {
    BeginAppCommand(true, false);
    // Scales 0 to 1 onto 16 bits and cuts the fraction: 1.0 gives 65535 and 0.5 gives 32767. The
    // inputs must stay within 0 to 1, as other values do not fit the result.
    const auto component = [](double value) { return static_cast<uint16_t>(static_cast<uint32_t>(value * 65535.0)); };
    currentCalls->setLayerColour(ColourPanelTarget, RGBColor{component(red), component(green), component(blue)},
                                 ColourPanelActive != 0);
    // Cleared only after the call above has read it, so that call gets the panel's state and a
    // following update passes false unless the flag is set again.
    ColourPanelActive = 0;
    RecordGuiActivity(0);
    EndAppCommand();
}

// ---- Making and freeing the main window ----

namespace {

// The remembered frame, when the settings hold one: the outer corner (window manager's decorations
// included) and the client size.
bool ReadRememberedFrame(int* x, int* y, int* width, int* height) {
    const std::string text = WideToUtf8(ReadSettingString(nullptr, kFrameAutosaveName, u"", kSettingCurrentUser));
    // All four numbers are needed: empty text or a shorter list answers false.
    return std::sscanf(text.c_str(), "%d %d %d %d", x, y, width, height) == 4;
}

// Whether the window's top left corner, with room to grab it, lies on one of the displays (a display
// remembered with the frame may be gone).
bool OnSomeDisplay(int x, int y) {
    // The corner counts as a 100 by 40 patch that must overlap a display. With a display starting
    // at x 0, a window at x -50 still shows 50 of it and passes, while one at -100 only touches
    // the edge and fails.
    const SDL_Rect corner{x, y, 100, 40};
    const int displays = SDL_GetNumVideoDisplays();
    for (int index = 0; index < displays; ++index) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(index, &bounds) == 0 && SDL_HasIntersection(&corner, &bounds) == SDL_TRUE) return true;
    }
    return false;
}

void RememberFrame(SDL_Window* window) {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &width, &height);
    // A window manager places a new window's decorated frame at the position asked for, so the corner
    // kept is the frame's, not the client's: else each start would put the window one title bar lower.
    int top = 0;
    int left = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) == 0) {
        // The position moves out to the frame's corner but the size stays the client's, because
        // SDL_CreateWindow takes a client size. A client of 800 by 600 at (105, 130) with borders
        // of 5 and 25 is kept as "100 105 800 600".
        x -= left;
        y -= top;
    }
    const std::string text = std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
                             std::to_string(height);
    WriteSettingString(nullptr, kFrameAutosaveName, Utf8ToWide(text).c_str(), kSettingCurrentUser);
}

}  // namespace

bool CreateMainWindowController() {
    if (!videoStarted) {
        // Closing the window asks first (windowShouldClose), so its close request must not also quit.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        // Set before the window is made, so a retry after a failed SDL_CreateWindow does not start
        // video again.
        videoStarted = true;
    }
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    int width = kMainWindowMinWidth;
    int height = kMainWindowMinHeight;
    if (ReadRememberedFrame(&x, &y, &width, &height)) {
        // Saved sizes below the minimum are raised to it, since the window's minimum size is set
        // only later, in windowDidLoad.
        if (width < kMainWindowMinWidth) width = kMainWindowMinWidth;
        if (height < kMainWindowMinHeight) height = kMainWindowMinHeight;
        // Only the position is given up when its display is gone; the remembered size still
        // applies.
        if (!OnSomeDisplay(x, y)) x = y = SDL_WINDOWPOS_CENTERED;
    }
    SDL_Window* window = SDL_CreateWindow("Korvo", x, y, width, height,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL);
    if (window == nullptr) return false;
    quitRequested = false;
    // Filled before windowDidLoad, whose menu starts a key filter that finds the main window
    // through this slot.
    MainWindowSlots[kMainWindowSlot] = WindowHandleFromSDL(window);
    MainWindowSlots[kEditingViewSlot] = kEditingViewHandle;
    controller = std::make_unique<QDWindowController>(window);
    // Called after the controller is stored, since the view made in it sends its events through
    // that global.
    controller->windowDidLoad();
    return true;
}

void FreeMainWindowController() {
    // An empty slot means there is no window, so a second call, or one after a failed start, does
    // nothing.
    if (MainWindowSlots[kMainWindowSlot] == 0) return;
    SDL_Window* window = SDLWindowFromHandle(MainWindowSlots[kMainWindowSlot]);
    // The position and size must be read while the SDL window still exists.
    RememberFrame(window);
    // Teardown runs from user to used: the controller with its menu, then the view, then the
    // window both of them point to.
    controller.reset();
    mainView.reset();
    SDL_DestroyWindow(window);
    MainWindowSlots[kMainWindowSlot] = 0;
    MainWindowSlots[kEditingViewSlot] = 0;
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted = false;
}

// Null before the window is made and after it is freed; the pointer is borrowed and must not be
// deleted.
QDWindowController* MainWindowController() { return controller.get(); }

void RequestApplicationQuit() {
    // Set before the Tk loop is told to end, so whoever runs after the loop can tell a requested
    // quit from another ending.
    quitRequested = true;
    TkQuitMainLoop();
}

bool ApplicationQuitRequested() { return quitRequested; }
