// The menu windows (see menu_window.h). Main thread.
#include "gui/menu_window.h"

#include "gui/main_opengl_view.h"

namespace {
// The menu's own drawing fills the window: no border, no shadow, no taskbar entry; the popup type keeps
// the window manager from giving it the focus, and always-on-top stands for the menu level.
constexpr uint32_t kMenuWindowFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS |
                                      SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR |
                                      SDL_WINDOW_POPUP_MENU;
// The size a menu window starts with; placing a menu gives it the menu's rectangle.
constexpr int kInitialSide = 64;
}  // namespace

std::unique_ptr<QDMenuWindowController> QDMenuWindowController::initWithMenuWindowType(int32_t type) {
    SDL_Window* window = SDL_CreateWindow("Korvo menu", 0, 0, kInitialSide, kInitialSide, kMenuWindowFlags);
    if (window == nullptr) return nullptr;
    std::unique_ptr<QDMenuWindowController> controller(new QDMenuWindowController());
    controller->openGLView_ = new QDOpenGLView(window, type, nullptr);
    controller->menuWindow_ = QDMenuWindow{window, controller->openGLView_};
    return controller;
}

QDMenuWindowController::~QDMenuWindowController() {
    delete openGLView_;
    if (menuWindow_.window != nullptr) SDL_DestroyWindow(menuWindow_.window);
}
