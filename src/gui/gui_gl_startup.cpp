// The GUI's GL start-up and shut-down (see gui_gl_startup.h). Main thread, with the main context current.
#include "gui/gui_gl_startup.h"

#include "gui/gl_context.h"

uint32_t InitGuiGL() {
    if (!GuiVertexBatch) GuiVertexBatch.reset(new GuiVertex[GuiVertexBatchCapacity]);
    GLDeleteBuffers();
    GLCreateBuffers();
    return 4507;
}

void FreeGuiResources() {
    GLDeleteBuffers();
    GuiVertexBatch.reset();
}
