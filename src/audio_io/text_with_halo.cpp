// Text with a halo (see text_with_halo.h). Relies on gui/gl_draw_text.h. Main thread.
#include "audio_io/text_with_halo.h"

#include "gui/toolkit/gl_draw_text.h"

// Draws the halo copies before the text itself, so the text lies on top; passing 0 as halo colour
// does not turn the halo off.
void DrawTextWithHalo(FTFont* font, const char16_t* text, const Rect32* rect, uint32_t flags, uint32_t argb,
                      uint32_t haloArgb) {
    const uint32_t halo = haloArgb != 0 ? haloArgb : kDefaultHaloColour;
    constexpr int32_t kOffsets[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& offset : kOffsets) {
        // Offsets are x then y, but Rect32 lists top first: {1, -1} moves left 10, top 20 to 11,
        // 19.
        Rect32 moved{rect->top + offset[1], rect->left + offset[0], rect->bottom + offset[1], rect->right + offset[0]};
        GLDrawText(font, text, &moved, flags, halo);
    }
    Rect32 own = *rect;
    GLDrawText(font, text, &own, flags, argb);
}
