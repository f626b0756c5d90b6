// The GUI's GL start-up and shut-down (see gui_gl_startup.h). Main thread, with the main context current.
#include "gui/gui_gl_startup.h"

#include "editor/pitch_column_cache.h"
#include "gui/frame_drawing.h"
#include "gui/frame_readouts.h"
#include "gui/gl_context.h"
#include "gui/gui_cursors.h"
#include "gui/gui_fonts.h"
#include "gui/keyboard_strip.h"
#include "gui/particle_effect.h"
#include "gui/side_panel_refresh.h"

uint32_t InitGuiGL() {
    if (!GuiVertexBatch) GuiVertexBatch.reset(new GuiVertex[GuiVertexBatchCapacity]);
    GLDeleteBuffers();
    GLCreateBuffers();
    FreeGuiFonts();
    // Interim: the start-up check that shows a font failure's step and error is not built; the failure
    // answers the fonts' code instead of passing the exception on.
    try {
        GLLoadViewFonts();
    } catch (const QDTextException&) {
        return 4512;
    }
    if (!LoadCursors()) return 4523;
    InitParticles();
    GuiGLReady = 1;
    FirstFrameDrawn = 0;
    RelayoutPending = 1;
    return 4507;
}

namespace {

// Re-creates the main view's buffers and fonts, stopping at the first that fails.
bool RecreateViewObjects() {
    GLDeleteBuffers();
    FreeGuiFonts();
    if (!GLCreateBuffers()) return false;
    try {
        return GLLoadViewFonts();
    } catch (const QDTextException&) {
        return false;
    }
}

// The interface's layout steps in order; false at the first that fails.
bool RelayoutInterface() {
    RefreshPanels(1);
    LayoutKeyboardStrip();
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
    GLDeleteBuffers();
    GuiVertexBatch.reset();
    FreeGuiFonts();
    FreeParticles();
}
