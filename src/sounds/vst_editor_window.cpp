// The editor host's window layer (see vst_editor_window.h). Main thread; the event watch runs inside
// SDL's event pump on the main thread and only posts to the main-thread queue.
#include "sounds/vst_editor_window.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <map>

#include "platform/main_queue.h"

namespace {

// The live windows by SDL window id, so that queued work finds only windows that still exist.
std::map<uint32_t, VstEditorWindow*> liveWindows;

VstEditorWindow* LiveWindow(uint32_t windowId) {
    const auto found = liveWindows.find(windowId);
    return found != liveWindows.end() ? found->second : nullptr;
}

}  // namespace

std::shared_ptr<VstEditorWindow> VstEditorWindow::Make(const std::string& title, Vst::ViewRect size,
                                                       bool resizable, std::weak_ptr<VstWindowListener> listener) {
    // Video is started only if nothing has started it yet; a failure here or in the window
    // creation gives a null pointer, which the caller has to check.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    const Uint32 flags = SDL_WINDOW_HIDDEN | (resizable ? SDL_WINDOW_RESIZABLE : 0);
    SDL_Window* made = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        std::max(1, size.getWidth()), std::max(1, size.getHeight()), flags);
    if (made == nullptr) return nullptr;
    std::shared_ptr<VstEditorWindow> window(new VstEditorWindow());
    window->window_ = made;
    window->listener_ = std::move(listener);
    // The map and the event watch both hold the raw pointer without owning it, so the destructor
    // has to remove both.
    liveWindows[SDL_GetWindowID(made)] = window.get();
    SDL_AddEventWatch(WatchEvents, window.get());
    return window;
}

VstEditorWindow::~VstEditorWindow() {
    // The watch goes first, so that events raised while the window is being destroyed no longer
    // reach this object.
    SDL_DelEventWatch(WatchEvents, this);
    if (window_ == nullptr) return;
    // The id must be read while the SDL window still exists, hence before it is destroyed.
    liveWindows.erase(SDL_GetWindowID(window_));
    SDL_DestroyWindow(window_);
}

void VstEditorWindow::show() {
    if (window_ == nullptr || closed_) return;
    SDL_ShowWindow(window_);
    if (auto listener = listener_.lock()) listener->onShow(*this);
}

// Only hides the window; the SDL window lives until the destructor. The listener is not told here,
// as HandleClose does that for a close by the user.
void VstEditorWindow::close() {
    closed_ = true;
    if (window_ != nullptr) SDL_HideWindow(window_);
}

void VstEditorWindow::resize(Vst::ViewRect size) {
    if (window_ != nullptr) SDL_SetWindowSize(window_, std::max(1, size.getWidth()), std::max(1, size.getHeight()));
}

Vst::ViewRect VstEditorWindow::contentSize() const {
    int width = 0;
    int height = 0;
    if (window_ != nullptr) SDL_GetWindowSize(window_, &width, &height);
    return Vst::ViewRect{0, 0, width, height};
}

void* VstEditorWindow::nativePlatformWindow() const {
    if (window_ == nullptr) return nullptr;
    SDL_SysWMinfo info;
    // SDL requires the caller to fill in the version before asking for the window information.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
    // An X11 window is a numeric id, not an address; it travels in the pointer value and must not
    // be dereferenced.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(info.info.x11.window));
}

std::string VstEditorWindow::title() const { return window_ != nullptr ? SDL_GetWindowTitle(window_) : ""; }

uint32_t VstEditorWindow::windowId() const { return window_ != nullptr ? SDL_GetWindowID(window_) : 0; }

// SDL ignores the result of an event watch, so returning 0 does not drop the event.
int VstEditorWindow::WatchEvents(void* window, SDL_Event* event) {
    auto* self = static_cast<VstEditorWindow*>(window);
    if (self->window_ == nullptr || event->type != SDL_WINDOWEVENT ||
        event->window.windowID != SDL_GetWindowID(self->window_)) {
        return 0;
    }
    const uint32_t id = event->window.windowID;
    if (event->window.event == SDL_WINDOWEVENT_CLOSE) {
        // The id is captured instead of the pointer, because the window may be gone when the queue
        // runs.
        PostToMainQueue([id] { HandleClose(id); });
    } else if (event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        const int32_t width = event->window.data1;
        const int32_t height = event->window.data2;
        PostToMainQueue([id, width, height] { HandleResize(id, width, height); });
    }
    return 0;
}

void VstEditorWindow::HandleClose(uint32_t windowId) {
    VstEditorWindow* window = LiveWindow(windowId);
    // The closed_ test means that two queued close events notify the listener once.
    if (window == nullptr || window->closed_) return;
    window->close();
    if (auto listener = window->listener_.lock()) listener->onClose(*window);
}

void VstEditorWindow::HandleResize(uint32_t windowId, int32_t width, int32_t height) {
    VstEditorWindow* window = LiveWindow(windowId);
    // A size change still queued when the window was closed is dropped here.
    if (window == nullptr || window->closed_) return;
    auto listener = window->listener_.lock();
    if (listener == nullptr) return;
    const Vst::ViewRect asked{0, 0, width, height};
    const Vst::ViewRect granted = listener->constrainSize(*window, asked);
    // Resizing only on a difference stops the cycle: if 801 x 600 is granted as 800 x 600, the
    // resize can raise another size event, which ends once the listener grants that size
    // unchanged.
    if (granted.getWidth() != width || granted.getHeight() != height) window->resize(granted);
    listener->onResize(*window, granted);
}
