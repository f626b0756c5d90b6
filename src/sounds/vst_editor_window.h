// The editor host's window layer: a native window (an SDL window on X11) that holds a plug-in's view,
// given by its X11 window id, and forwards show, close and resize to its listener. A close or a resize
// by the user is seen by an SDL event watch and handed to the listener through the main-thread queue
// (platform/main_queue.h), after the event pump has returned; a window gone by then hears nothing.
// Main thread.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "vst/vst_controller.h"

// What a window tells its owner.
class VstWindowListener {
public:
    virtual void onShow(class VstEditorWindow& window) = 0;
    virtual void onClose(class VstEditorWindow& window) = 0;
    virtual void onResize(class VstEditorWindow& window, Vst::ViewRect size) = 0;
    // The size the window is to take when the user asks for size.
    virtual Vst::ViewRect constrainSize(class VstEditorWindow& window, Vst::ViewRect size) = 0;

protected:
    ~VstWindowListener() = default;
};

class VstEditorWindow {
public:
    // A hidden window titled title (UTF-8) of the given size; null when no window can be made. The
    // listener must outlive the window's events (the window holds a weak reference to it).
    static std::shared_ptr<VstEditorWindow> Make(const std::string& title, Vst::ViewRect size, bool resizable,
                                                 std::weak_ptr<VstWindowListener> listener);
    ~VstEditorWindow();
    VstEditorWindow(const VstEditorWindow&) = delete;
    VstEditorWindow& operator=(const VstEditorWindow&) = delete;

    // Shows the window; the listener hears onShow.
    void show();
    // Hides the window for good; the listener hears nothing more.
    void close();
    // Resizes the window (not told to the listener).
    void resize(Vst::ViewRect size);
    Vst::ViewRect contentSize() const;
    // The X11 window id of the window's content, as a view's parent; null when it is no X11 window.
    void* nativePlatformWindow() const;
    std::string title() const;
    // The SDL window id, as its events name it.
    uint32_t windowId() const;

private:
    VstEditorWindow() = default;
    static int WatchEvents(void* window, SDL_Event* event);
    // Acts, on the main thread, on a close or resize seen by the event watch.
    static void HandleClose(uint32_t windowId);
    static void HandleResize(uint32_t windowId, int32_t width, int32_t height);

    SDL_Window* window_ = nullptr;
    std::weak_ptr<VstWindowListener> listener_;
    bool closed_ = false;
};
