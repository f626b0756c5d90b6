// The menu windows (see menu_window.h). Main thread.
#include "gui/menu_window.h"

#include "gui/frame_drawing.h"
#include "gui/toolkit/gui_context.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/main_opengl_view.h"
#include "platform/backing_scale.h"
#include "platform/window_changes.h"
#include "platform/window_handle.h"
#include "storage/fep_list_locks.h"

namespace {
// The menu's own drawing fills the window: no border, no shadow, no taskbar entry; the popup type keeps
// the window manager from giving it the focus, and always-on-top stands for the menu level.
constexpr uint32_t kMenuWindowFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS |
                                      SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR |
                                      SDL_WINDOW_POPUP_MENU;
// The size a menu window starts with; placing a menu gives it the menu's rectangle.
constexpr int kInitialSide = 64;
}  // namespace

// Makes the SDL window first, then the view that draws in it, and records both in menuWindow_. If
// SDL gives no window nothing has been allocated yet, so returning null leaks nothing.
std::unique_ptr<QDMenuWindowController> QDMenuWindowController::initWithMenuWindowType(int32_t type) {
    SDL_Window* window = SDL_CreateWindow("Korvo menu", 0, 0, kInitialSide, kInitialSide, kMenuWindowFlags);
    if (window == nullptr) return nullptr;
    // The constructor is private, so the controller is made with new here rather than through
    // std::make_unique.
    std::unique_ptr<QDMenuWindowController> controller(new QDMenuWindowController());
    // The controller owns this raw pointer. menuWindow_ holds a second copy of it that must not be
    // deleted.
    controller->openGLView_ = new QDOpenGLView(window, type, nullptr);
    controller->menuWindow_ = QDMenuWindow{window, controller->openGLView_};
    return controller;
}

QDMenuWindowController::~QDMenuWindowController() {
    // The view goes before the window it was made on, since it still refers to that window while
    // it is torn down.
    delete openGLView_;
    if (menuWindow_.window != nullptr) SDL_DestroyWindow(menuWindow_.window);
}

SDL_Window* MenuWindowOf(int32_t window) {
    // The range is tested before the lookup, so a number outside 0 to 2 gives null instead of
    // reaching GuiContextRecord.
    const GuiContext* record = window >= 0 && window <= 2 ? GuiContextRecord(window) : nullptr;
    if (record == nullptr || record->window == nullptr) return nullptr;
    return record->window->menuWindow()->window;
}

void PositionMenuWindow(const Rect32& rect, int32_t window) {
    SDL_Window* menu = MenuWindowOf(window);
    QDOpenGLView* main = QDOpenGLView::MainView();
    if (menu == nullptr) return;
    int originX = 0;
    int originY = 0;
    // Without a main view the origin stays 0, 0 and rect is taken as screen coordinates.
    if (main != nullptr) SDL_GetWindowPosition(main->window(), &originX, &originY);
    // An empty or inverted rectangle still gives a side of 1, because SDL refuses window sizes
    // that are not positive. The scale below also divides by this width.
    const int width = rect.right - rect.left > 1 ? rect.right - rect.left : 1;
    const int height = rect.bottom - rect.top > 1 ? rect.bottom - rect.top : 1;
    SDL_SetWindowSize(menu, width, height);
    SDL_SetWindowPosition(menu, originX + rect.left, originY + rect.top);
    SDL_ShowWindow(menu);
    int pixelWidth = 0;
    int pixelHeight = 0;
    // Measured after the window has its new size and is shown, so the ratio belongs to the display
    // it now lies on. A width of 200 points with 400 drawable pixels gives a scale of 2.0; a
    // drawable width of 0 falls back to 1.0.
    SDL_GL_GetDrawableSize(menu, &pixelWidth, &pixelHeight);
    const float scale = pixelWidth > 0 ? static_cast<float>(pixelWidth) / static_cast<float>(width) : 1.0f;
    GuiContext* record = GuiContextRecord(window);
    if (record != nullptr && scale != record->backingScale) {
        // The scale globals are set before ReloadMenuFonts, so that they already hold the new
        // scale when the fonts are made again.
        BackingScaleX = scale;
        BackingScaleY = scale;
        ReloadMenuFonts(record);
        RelayoutPending = 1;
    }
    if (QDOpenGLView* view = record != nullptr ? record->window->openGLView() : nullptr) view->setNeedsDisplay();
}

void HidePopupMenuWindow() {
    SDL_Window* menu = MenuWindowOf(2);
    if (menu == nullptr) return;
    LockDocuments(kWaitForever);
    ShowWindow(WindowHandleFromSDL(menu), 0);
    UnlockDocuments();
}

bool PointerOverMenuWindow() {
    int x = 0;
    int y = 0;
    // The pointer is read in screen coordinates, the same space SDL_GetWindowPosition reports, so
    // the two compare directly whichever window has the focus.
    SDL_GetGlobalMouseState(&x, &y);
    for (int32_t type = 0; type < 3; ++type) {
        SDL_Window* menu = MenuWindowOf(type);
        if (menu == nullptr || (SDL_GetWindowFlags(menu) & SDL_WINDOW_SHOWN) == 0) continue;
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        SDL_GetWindowPosition(menu, &left, &top);
        SDL_GetWindowSize(menu, &width, &height);
        // The right and bottom edges are exclusive: a window at left 100 with width 50 covers x
        // from 100 to 149.
        if (x >= left && x < left + width && y >= top && y < top + height) return true;
    }
    return false;
}
