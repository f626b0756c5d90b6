// The editor's window: a child X window in the host's window, on a display connection of its own, that
// shows the background bitmap of the editor's view (decoded from the bundle's PNG resources with libpng,
// painted with cairo at 1 / the bitmap's scale factor) and hands the window's pointer motion and button
// presses to the view. Its events are read when the host's run loop says the connection can be read; a
// repaint happens on exposure and whenever the view's background changes. X errors of its own requests
// (a parent that is no window, a window the host destroyed first) are caught and never reach the host's
// error handler. User interface thread (the host's main thread).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "vst/vst_controller.h"
#include "vstgui/vstgui_view.h"

typedef struct _XDisplay Display;
typedef struct _cairo_surface cairo_surface_t;
union _XEvent;

class AmbrelLinkEditorWindow final : public Vst::IEventHandler {
public:
    // Opens a connection to the display, makes a child window of the view's size at the origin of parent
    // (an X11 window id), shows it and paints the view; registers with runLoop when one is given (the
    // window then hears the pointer). nullptr when the display cannot be opened or parent is no window.
    static std::unique_ptr<AmbrelLinkEditorWindow> Open(unsigned long parent, VSTGUI::CView* view,
                                                        Vst::IRunLoop* runLoop);
    // Unregisters from the run loop, destroys the window (unless the host already destroyed it with its
    // own window) and closes the connection; the view is redrawn by nobody after that.
    ~AmbrelLinkEditorWindow();
    AmbrelLinkEditorWindow(const AmbrelLinkEditorWindow&) = delete;
    AmbrelLinkEditorWindow& operator=(const AmbrelLinkEditorWindow&) = delete;

    // Reads and handles every event waiting on the connection.
    void onFDIsSet(int fd) override;

    // The handler is owned by the editor and lives until it is unregistered; it is not counted.
    Vst::tresult queryInterface(const Vst::TUID iid, void** object) override;
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }

    // The window's X11 id; 0 once the host destroyed it.
    unsigned long window() const { return window_; }

private:
    AmbrelLinkEditorWindow() = default;
    void handleEvents();
    void handle(const _XEvent& event);
    // Paints the view's background when it is not the one last painted, or always when forced.
    void paint(bool forced);
    // The decoded picture of a bitmap, read once; nullptr when the resource cannot be read.
    cairo_surface_t* picture(const VSTGUI::CBitmap& bitmap);

    Display* display_ = nullptr;
    unsigned long window_ = 0;
    cairo_surface_t* surface_ = nullptr;
    VSTGUI::CView* view_ = nullptr;
    Vst::IPtr<Vst::IRunLoop> runLoop_;  // while registered with it
    VSTGUI::SharedBitmap painted_;  // the background last painted
    bool everPainted_ = false;
    std::map<std::string, cairo_surface_t*> pictures_;  // by resource name; nullptr: unreadable
};
