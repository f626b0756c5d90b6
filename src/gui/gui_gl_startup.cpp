// The GUI's GL start-up and shut-down (see gui_gl_startup.h). Main thread, with the shared GL context
// current.
#include "gui/gui_gl_startup.h"

#include <GL/gl.h>

#include <array>
#include <memory>

#include "editor/view/editor_scroll_bars.h"
#include "editor/loop_drop_area.h"
#include "editor/view/pitch_column_cache.h"
#include "editor/title_bar.h"
#include "gui/frame_drawing.h"
#include "gui/frame_readouts.h"
#include "gui/gl_context.h"
#include "gui/toolkit/gui_context.h"
#include "gui/toolkit/gui_cursors.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/keyboard_strip.h"
#include "gui/main_opengl_view.h"
#include "gui/menu_bar_layout.h"
#include "gui/menu_window.h"
#include "editor/view/particle_effect.h"
#include "gui/side_panel_refresh.h"
#include "gui/toolkit/panel_refresh_request.h"
#include "gui/toolkit/skin_textures.h"

namespace {

// The menu windows, owned here for the life of the application; their records point at them.
std::array<std::unique_ptr<QDMenuWindowController>, 3> MenuWindows;

// The second GL set-up step: no work.
bool GLSecondSetupStep() { return true; }

struct StartupStep {
    bool (*run)();
    uint32_t failureCode;
};

bool LoadFontsStep() { return GLLoadViewFonts(); }
bool RefreshPanelsStep() { return RefreshPanels(1); }
bool CreditsBoxStep() {
    LayoutCreditsBox();
    return true;
}
// The editor's base layout: the pitch area's top under the menu bar and the scroll bars.
bool EditorBaseLayoutStep() {
    TitleBarLayout();
    LayoutEditorScrollBars();
    return true;
}
bool KeyboardStripStep() {
    LayoutKeyboardStrip();
    return true;
}
bool ReadoutAnchorStep() {
    LayoutReadoutAnchor();
    return true;
}
// The menu bar's records start with their first items current.
bool MenuBarCurrentItemsStep() { return LayoutMenuBar(true, -1); }

// InitGuiGL's steps in order, each with its failure code.
constexpr StartupStep kStartupSteps[] = {
    {LoadGuiTextures, 4524},      {GLCreateBuffers, 4510},         {GLSecondSetupStep, 4511},
    {LoadFontsStep, 4512},        {EditorBaseLayoutStep, 4513},    {KeyboardStripStep, 4514},
    {LayoutViewStrips, 4515},     {LayoutLoopDropArea, 4516},      {RefreshPanelsStep, 4532},
    {CreditsBoxStep, 4519},       {ReadoutAnchorStep, 4520},       {MenuBarCurrentItemsStep, 4525},
    {InitParticles, 4522},        {LoadCursors, 4523},
};

}  // namespace

uint32_t InitGuiGL() {
    while (glGetError() != GL_NO_ERROR) {
    }
    FirstFrameDrawn = 0;
    if (!GuiVertexBatch) GuiVertexBatch.reset(new GuiVertex[GuiVertexBatchCapacity]);
    for (const StartupStep& step : kStartupSteps) {
        if (!step.run()) return step.failureCode;
    }
    GuiGLReady = 1;
    RelayoutPending = 1;
    return 4507;
}

namespace {

// Re-creates the main view's buffers and fonts, stopping at the first that fails.
bool RecreateViewObjects() {
    GLDeleteBuffers();
    FreeGuiFonts();
    if (!GLCreateBuffers()) return false;
    if (!GLSecondSetupStep()) return false;
    try {
        return GLLoadViewFonts();
    } catch (const QDTextException&) {
        return false;
    }
}

// The interface's layout steps in order; false at the first that fails. The frame runs them holding the
// documents lock, which ranks after the side-panel mutex, so the panels' rebuild is asked for here and
// runs on the view's next tick.
bool RelayoutInterface() {
    AskPanelsRefresh();
    LayoutKeyboardStrip();
    LayoutLoopDropArea();
    LayoutEditorScrollBars();
    LayoutViewStrips();
    LayoutMenuBar(false, -1);
    LayoutReadoutAnchor();
    LayoutCreditsBox();
    return InitParticles();
}

}  // namespace

uint32_t ReinitGuiGL() {
    FirstFrameDrawn = 0;
    RecreateViewObjects();
    if (RelayoutInterface()) FlushPitchColumnCache();
    return 0;
}

void FreeGuiResources() {
    GuiGLReady = 0;
    FreeParticles();
    GuiVertexBatch.reset();
    FreeGuiTextures();
    GLDeleteBuffers();
    FreeGuiFonts();
}

bool CreateMenuWindow(int32_t type) {
    if (type < 0 || type > 2) return false;
    GuiContext* record = GuiContextRecord(type);
    std::unique_ptr<QDMenuWindowController>& slot = MenuWindows[static_cast<size_t>(type)];
    if (!slot) {
        slot = QDMenuWindowController::initWithMenuWindowType(type);
        if (!slot) return false;
    }
    SDL_Window* window = slot->menuWindow()->window;
    SDL_HideWindow(window);
    SDL_GL_MakeCurrent(window, SDL_GL_GetCurrentContext());
    record->window = slot.get();
    record->sdlWindow = window;
    if (!GLLoadMenuFonts(record)) return false;
    return LoadMenuWindowTextures(record);
}

void FreeMenuWindows() {
    SDL_Window* current = SDL_GL_GetCurrentWindow();
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    bool currentFreed = false;
    for (int32_t type = 0; type < 3; ++type) {
        std::unique_ptr<QDMenuWindowController>& slot = MenuWindows[static_cast<size_t>(type)];
        if (!slot) continue;
        GuiContext* record = GuiContextRecord(type);
        if (slot->menuWindow()->window == current) currentFreed = true;
        SDL_GL_MakeCurrent(slot->menuWindow()->window, context);
        FreeMenuWindowTextures(record);
        FreeContextFonts(record);
        record->window = nullptr;
        record->sdlWindow = nullptr;
        slot.reset();
    }
    // The context goes back to the window that had it, or to the main view when that was a menu window.
    QDOpenGLView* main = QDOpenGLView::MainView();
    if (!currentFreed && current != nullptr) {
        SDL_GL_MakeCurrent(current, context);
    } else if (main != nullptr) {
        SDL_GL_MakeCurrent(main->window(), context);
    }
}
