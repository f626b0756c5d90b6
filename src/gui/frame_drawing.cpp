// The frame (see frame_drawing.h). Relies on the GL context set-up (gui/gl_context.h). Main thread.
#include "gui/frame_drawing.h"

#include "gui/gl_context.h"
#include "gui/view_rects.h"

uint8_t RelayoutPending = 0;

void DrawViewContents(int32_t /*forced*/, int32_t /*ignored*/, int32_t menuWindowType, int32_t /*tryDocumentsLock*/) {
    const Rect32& rect = menuWindowType == 3 ? MainViewRect : MenuWindowRect;
    GLSetupViewport(&rect, menuWindowType);
    GLClearFrame();
}
