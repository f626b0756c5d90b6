// QDWindowController: the application's one main window (an SDL window, at least 960 x 685, whose frame
// is kept in the settings under "QDWindow" for the next start), handed to the main view
// (gui/main_opengl_view.h) whose tick pumps its events back here; the main menu's actions, validation
// and highlighting (the menu tree itself is app/shell/main_menu.h); the window frame the platform's
// GetWindowRect reports (StoredWindowFrame, platform/window_calls.h). Window events and menu actions run
// inside command brackets as each says. Main thread.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "app/shell/menu_selectors.h"
#include "platform/rgb_color.h"

class QDOpenGLView;

// One main menu item as validation sees it: the selector, the title shown, enabled, and the check
// state (kept as it was unless validation sets it).
struct MainMenuItem {
    const MenuSelector* row;
    std::u16string title;
    bool enabled = true;
    bool checked = false;
};

// What the controller calls in other subsystems: the menu dispatchers, the questions asked before the
// window closes, the menu commands' states and the layer colour the colour panel sets. Tests install fakes (SetMainWindowCalls); the program uses the defaults.
struct MainWindowCalls {
    void (*fileMenuCommand)(uint32_t id);
    void (*editMenuCommand)(uint32_t id);
    void (*viewMenuCommand)(int32_t id);
    void (*helpMenuCommand)(uint32_t id);
    void (*fepSwitchToPrevious)();
    void (*openFepScriptObjectTreePdf)();
    void (*showPreferencesDialog)();
    bool (*promptSaveChangedFeps)(int32_t allowCancel);
    bool (*fepperIsBusy)();
    bool (*fepperCancelAll)();
    uint32_t (*menuCommandState)(uint32_t commandId, bool withPanels);
    void (*setLayerColour)(uint16_t layerId, RGBColor colour, bool storeUndo);
};
const MainWindowCalls& DefaultMainWindowCalls();
// Installs the calls (null: the defaults) and returns the ones replaced.
const MainWindowCalls* SetMainWindowCalls(const MainWindowCalls* calls);

class QDWindowController {
public:
    // Takes the window (made with SDL_WINDOW_OPENGL); windowDidLoad finishes the set-up.
    explicit QDWindowController(SDL_Window* window);
    ~QDWindowController();
    QDWindowController(const QDWindowController&) = delete;
    QDWindowController& operator=(const QDWindowController&) = delete;

    SDL_Window* window() const { return window_; }

    // The minimum size, the main menu tree, the main view (menu window type 3) and the frame.
    void windowDidLoad();
    // The main menu is about to show: the in-window menus close.
    void menuBarClick();

    void windowDidBecomeKey();
    void windowDidResignKey();
    void windowWillMiniaturize();
    void windowDidDeminiaturize();
    void windowWillEnterFullScreen();
    void windowWillExitFullScreen();
    void windowDidExitFullScreen();
    // Stores a top-down frame {x, y, width, height} (measured from the first display's top) in
    // StoredWindowFrame: bottom = trunc(y + height), right = trunc(x + width), top = trunc(bottom -
    // height), left = trunc(x). Nothing clamps a frame above the display.
    static void setWindowRect(double x, double y, double width, double height);
    void windowDidResize();
    void windowDidMove();
    // Asks the window to close, as its close button does.
    void windowPerformClose();
    // False when the user cancels saving or declines to cancel a running fepping.
    bool windowShouldClose();
    // Closing: the script windows hide, the in-window menus and the script editor close.
    void windowWillClose();

    // The command id of the selector's action; 0 for any other selector.
    static uint32_t getQDMenuAction(const char* selector);
    // Hover help follows the highlighted item (null: none highlighted).
    void menuWillHighlightItem(const char* selector);
    void menuDidClose();
    // Fresh title, enabled state and check state of the item; returns whether it is enabled.
    bool validateMenuItem(MainMenuItem& item);
    // The menu action of the selector, bracketed as its row says.
    void performMenuAction(const char* selector);
    // The colour panel's action with its colour's red, green and blue (0..1): the panel's layer takes
    // the colour, each component times 65535 truncated; only the first change while the panel stays
    // open stores an undo step (ColourPanelActive, app/dialogs/colour_panel.h).
    void colorUpdate(double red, double green, double blue);

    QDOpenGLView* openGLView() const { return openGLView_; }
    void setOpenGLView(QDOpenGLView* view) { openGLView_ = view; }

    // One window event the main view pumped: SDL_WINDOWEVENT, or SDL_QUIT (a termination signal), which
    // quits without asking.
    void handleWindowEvent(const SDL_Event& event);

    // The window's outer frame in top-down coordinates from the first display's top.
    void currentFrame(double* x, double* y, double* width, double* height) const;

private:
    SDL_Window* window_;
    QDOpenGLView* openGLView_ = nullptr;
    bool fullScreen_ = false;
};

// Makes the main window at its remembered frame (never below 960 x 685; centred when the remembered
// place lies on no display), its controller and main view
// and the main menu; the window's handle goes into MainWindowSlots, and a quit request of an earlier
// main window is forgotten. False when the window system gave no window.
bool CreateMainWindowController();
// Remembers the frame, removes the main menu, the view and the window, and empties the slot.
void FreeMainWindowController();
// The controller of the main window, or null.
QDWindowController* MainWindowController();

// Ends the run loop at the next opportunity (the main window was closed, or the user quit).
void RequestApplicationQuit();
// True once RequestApplicationQuit was called for the current main window; the run loop without Tk
// polls it.
bool ApplicationQuitRequested();

// The smallest size of the main window, in points.
constexpr int kMainWindowMinWidth = 960;
constexpr int kMainWindowMinHeight = 685;
