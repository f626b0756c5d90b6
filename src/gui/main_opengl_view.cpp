// The main OpenGL view and its tick (see main_opengl_view.h). Relies on SDL for the context and the
// events, platform/timers.h for the 1 ms tick, the command brackets of scripting/host/command_contexts.h,
// the GL set-up of gui/gl_context.h and the frame of gui/frame_drawing.h. Main thread only.
#include "gui/main_opengl_view.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "document/document_changes.h"
#include "editor/drag/drag_by_kind.h"
#include "gui/toolkit/main_view_presence.h"
#include "gui/frame_drawing.h"
#include "gui/frame_pacing.h"
#include "gui/popup_menu.h"
#include "gui/gl_context.h"
#include "gui/gui_gl_startup.h"
#include "gui/toolkit/menu_bar_records.h"
#include "gui/menu_bar_model.h"
#include "gui/transport_controls.h"
#include "gui/side_panel_refresh.h"
#include "gui/toolkit/view_rects.h"
#include "platform/backing_scale.h"
#include "platform/clocks.h"
#include "platform/main_queue.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"
#include "platform/task.h"
#include "platform/timers.h"
#include "platform/window_calls.h"
#include "scripting/events/event_delivery.h"
#include "scripting/events/script_windows.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/python_host.h"
#include "scripting/host/run_loop_timers.h"
#include "storage/open_file_queue.h"

int32_t LastRedrawTick = 0;
float ScrollBarIdleAlpha = 0.0f;

namespace {

constexpr uint32_t kViewTickTimerId = 4096;
constexpr uint32_t kViewTickMs = 1;

// The context every view draws with, made by the first view and deleted with the last.
SDL_GLContext sharedContext = nullptr;
std::vector<QDOpenGLView*> views;
QDOpenGLView* mainView = nullptr;

void ReportNoContext() {
    std::u16string text = u"No openGL Context.\n\nPlease contact ";
    text += kSupportEmailAddress;
    text += u" for help.";
    ShowMessage(0, text.c_str(), 0);
}

SDL_GLContext MakeSharedContext(SDL_Window* window) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    return SDL_GL_CreateContext(window);
}

// The view of the window with the SDL id, else fallback.
QDOpenGLView* ViewOfWindow(uint32_t windowId, QDOpenGLView* fallback) {
    for (QDOpenGLView* view : views) {
        if (SDL_GetWindowID(view->window()) == windowId) return view;
    }
    return fallback;
}

// The SDL id of the window an input event belongs to; 0 when it names none.
uint32_t EventWindowId(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return event.button.windowID;
        case SDL_MOUSEMOTION: return event.motion.windowID;
        case SDL_MOUSEWHEEL: return event.wheel.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP: return event.key.windowID;
        case SDL_DROPBEGIN:
        case SDL_DROPFILE:
        case SDL_DROPCOMPLETE: return event.drop.windowID;
        default: return 0;
    }
}

void ViewTick(LoopTimer* /*timer*/, void* /*userData*/) {
    if (mainView != nullptr) mainView->tick();
}

// True when now lies more than interval past since on the 31-bit tick clock, also across its wrap.
bool IntervalPassed(uint32_t now, uint32_t since, int32_t interval) {
    return ClockTicksSince(since, now) > interval;
}

}  // namespace

QDOpenGLView::QDOpenGLView(SDL_Window* window, int32_t menuWindowType, WindowEventHandler onWindowEvent)
    : window_(window), menuWindowType_(menuWindowType), onWindowEvent_(onWindowEvent) {
    if (sharedContext == nullptr) sharedContext = MakeSharedContext(window_);
    if (sharedContext == nullptr) {
        ReportNoContext();
    } else {
        savedGLContext_ = sharedContext;
        SDL_GL_MakeCurrent(window_, savedGLContext_);
        GLSetDefaultState();
        SDL_GL_SetSwapInterval(1);
    }
    const char16_t* showScrollBars = ReadSettingString(nullptr, u"AppleShowScrollBars", u"", kSettingCurrentUser);
    ScrollBarIdleAlpha = std::u16string_view(showScrollBars) == u"Always" ? 0.5f : 0.0f;
    views.push_back(this);
    if (menuWindowType_ == 3) {
        mainView = this;
        MainViewExists = true;
        SetTimer(WindowHandleFromSDL(window_), kViewTickTimerId, kViewTickMs, ViewTick);
        SetHeldRunLoopTick(pumpWhileModal);
    }
    needsDisplay_ = true;
}

QDOpenGLView::~QDOpenGLView() {
    if (mainView == this) {
        KillTimer(WindowHandleFromSDL(window_), kViewTickTimerId);
        SetHeldRunLoopTick(nullptr);
        MainViewExists = false;
        mainView = nullptr;
    }
    std::erase(views, this);
    if (views.empty() && sharedContext != nullptr) {
        // The GUI's GL objects go with the context they live in.
        SDL_GL_MakeCurrent(window_, sharedContext);
        FreeGuiResources();
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(sharedContext);
        sharedContext = nullptr;
    }
}

QDOpenGLView* QDOpenGLView::MainView() { return mainView; }

SDL_GLContext QDOpenGLView::SharedContext() { return sharedContext; }

void BeginWindowDrag() {
    if (mainView == nullptr) return;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(mainView->window(), &x, &y);
    SDL_GetWindowSize(mainView->window(), &width, &height);
    StoredWindowFrame = Rect32{y, x, y + height, x + width};
    BeginEditorDragByKind(4);
}

void QDOpenGLView::drawRect() {
    BeginAppCommand(true, true);
    drawRectContents(0);
    EndAppCommand();
}

void QDOpenGLView::drawRectContents(int32_t forced) {
    needsDisplay_ = false;
    if (TkLoopActive != 0 && forced == 0) return;
    if (savedGLContext_ == nullptr) return;
    SDL_GL_MakeCurrent(window_, savedGLContext_);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    if (width <= 0 || height <= 0) return;
    // A popup window with no popup open stays hidden and undrawn.
    if (menuWindowType_ == 2 && !IsPopupMenuOpen()) return;
    if ((menuWindowType_ == 0 || menuWindowType_ == 1) && !AnyMenuBarMenuOpen(false)) return;
    if (menuWindowType_ == 3) {
        int pixelWidth = 0;
        int pixelHeight = 0;
        SDL_GL_GetDrawableSize(window_, &pixelWidth, &pixelHeight);
        float scaleX = static_cast<float>(pixelWidth) / static_cast<float>(width);
        float scaleY = static_cast<float>(pixelHeight) / static_cast<float>(height);
        if (scaleX != BackingScaleX || scaleY != BackingScaleY) {
            BackingScaleX = scaleX;
            BackingScaleY = scaleY;
            RelayoutPending = 1;
        }
    }
    Rect32& rect = menuWindowType_ == 3 ? MainViewRect : MenuWindowRect;
    rect = Rect32{0, 0, height, width};
    // The editor's layout reads the main view's bounds through the platform's client rectangle.
    if (menuWindowType_ == 3) StoredViewBounds = rect;
    DrawViewContents(forced, 0, menuWindowType_, 1);
    SDL_GL_SwapWindow(window_);
}

void QDOpenGLView::redrawManually(int32_t forced) {
    if (!IsMainTask() || mainView == nullptr) return;
    mainView->drawRectContents(forced);
}

void QDOpenGLView::pumpEvents() {
    SDL_Event event;
    // The owner may close the window, and this view with it, on any window event.
    while (mainView == this && SDL_PollEvent(&event) != 0) {
        NoteDeliveredEvent(event);
        if (event.type == SDL_WINDOWEVENT) {
            uint8_t kind = event.window.event;
            if (kind == SDL_WINDOWEVENT_EXPOSED || kind == SDL_WINDOWEVENT_SIZE_CHANGED) {
                for (QDOpenGLView* view : views) {
                    if (SDL_GetWindowID(view->window_) == event.window.windowID) view->setNeedsDisplay();
                }
            } else if (kind == SDL_WINDOWEVENT_ENTER) {
                ViewOfWindow(event.window.windowID, this)->mouseEntered();
            } else if (kind == SDL_WINDOWEVENT_LEAVE) {
                ViewOfWindow(event.window.windowID, this)->mouseExited();
            }
        } else if (event.type != SDL_QUIT) {
            // Each handler opens its own command bracket. An event of a window without a view (the
            // video window) is that window's own: it watches for its events itself.
            const uint32_t windowId = EventWindowId(event);
            QDOpenGLView* view = ViewOfWindow(windowId, nullptr);
            if (view == nullptr && windowId == 0) view = this;
            if (view != nullptr) view->dispatchEvent(event);
        }
        // The owner's window handler opens its own command bracket: brackets do not nest.
        if ((event.type == SDL_WINDOWEVENT || event.type == SDL_QUIT) && onWindowEvent_ != nullptr) {
            onWindowEvent_(event);
        }
    }
}

void QDOpenGLView::pumpWhileModal() {
    if (!IsMainTask() || mainView == nullptr) return;
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    SDL_Event events[32];
    const int count = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    std::vector<QDOpenGLView*> exposed;
    for (int index = 0; index < count; ++index) {
        const uint8_t kind = events[index].window.event;
        if (kind != SDL_WINDOWEVENT_EXPOSED && kind != SDL_WINDOWEVENT_SIZE_CHANGED) {
            SDL_PeepEvents(&events[index], 1, SDL_ADDEVENT, 0, 0);
            continue;
        }
        for (QDOpenGLView* view : views) {
            if (SDL_GetWindowID(view->window_) == events[index].window.windowID &&
                std::find(exposed.begin(), exposed.end(), view) == exposed.end()) {
                exposed.push_back(view);
            }
        }
    }
    for (QDOpenGLView* view : exposed) view->drawRect();
}

void QDOpenGLView::tick() {
    pumpEvents();
    // pumpEvents may have closed the window and this view with it.
    if (mainView != this) return;
    BeginAppCommand(true, false);
    DrainMainQueue();
    EndAppCommand();
    if (mainView != this) return;
    timerFired();
    for (QDOpenGLView* view : views) {
        if (view->needsDisplay_) view->drawRect();
    }
}

void QDOpenGLView::timerFired() {
    BeginAppCommand(true, false);
    uint32_t now = GetTickCount();
    if (firstTick_) {
        LastRedrawTick = static_cast<int32_t>(now);
        firstTick_ = false;
    }
    if (IntervalPassed(now, static_cast<uint32_t>(LastRedrawTick), NextFrameInterval())) {
        for (QDOpenGLView* view : views) view->setNeedsDisplay();
        LastRedrawTick = static_cast<int32_t>(GetTickCount());
    }
    DeliverTimerEvents();
    KeepDockedWindowsBehind();
    RefreshPanels(2);
    SyncScriptMenus();
    RunDeferredTransportCommand();
    AnnounceDocumentChange({DocumentChange::MainViewTick});
    OpenQueuedFilesWhenDue(GetTime100ths());
    EndAppCommand();
}
