// Text measuring and fitting (see text_measure.h). Takes the documents lock through
// storage/fep_list_locks.h when asked; reads GuiDrawingDisabled (gui/toolkit/frame_state.h). Main thread.
#include "gui/toolkit/text_measure.h"

#include "gui/toolkit/frame_state.h"
#include "gui/toolkit/gl_draw_text.h"
#include "storage/fep_list_locks.h"

namespace {

// Measures text by running GLDrawText in its measure-only mode on a scratch rectangle and reading
// the extents back from it. FitTextWithEllipsis builds on GLMeasureText: it measures the whole
// string, then shorter and shorter ones, taking and releasing the documents lock for each
// measurement.
constexpr uint32_t kMeasureWrapped = kTextMeasureOnly | kTextWrap;
constexpr uint32_t kMeasureSingleLine = kTextMeasureOnly | 0x020;
constexpr char16_t kEllipsis = u'\u2026';

}  // namespace

void GLMeasureText(FTFont* font, const char16_t* text, int32_t* width, int32_t* height, int32_t wrapWidth,
                   bool lock) {
    if (lock) LockDocuments(kWaitForever);
    *width = 0;
    *height = 0;
    if (GuiDrawingDisabled == 0) {
        Rect32 rect{0, 0, 0, wrapWidth};
        GLDrawText(font, text, &rect, wrapWidth != 0 ? kMeasureWrapped : kMeasureSingleLine, 0);
        *width = rect.right - rect.left;
        *height = rect.bottom - rect.top;
    }
    if (lock) UnlockDocuments();
}

int32_t FitTextWithEllipsis(FTFont* font, char16_t* text, int32_t maxWidth) {
    int32_t width = 0;
    int32_t height = 0;
    GLMeasureText(font, text, &width, &height, 0, true);
    if (width <= maxWidth) return -1;
    int32_t length = 0;
    while (text[length] != 0) ++length;
    // The ellipsis overwrites the last kept character, so the string never outgrows its buffer:
    // "abcd" is tried as "abc…" (answer 3), then as "ab…" (answer 2).
    for (int32_t n = length; n >= 1; --n) {
        text[n - 1] = kEllipsis;
        text[n] = 0;
        GLMeasureText(font, text, &width, &height, 0, true);
        if (width <= maxWidth) return n - 1;
    }
    return 0;
}
