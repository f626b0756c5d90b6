// The four drawing context records (see gui_context.h). Main thread.
#include "gui/toolkit/gui_context.h"

#include <array>

#include "gui/toolkit/skin_textures.h"

namespace {
// Starts zeroed, so fonts and windows are null until a record is filled.
std::array<GuiContext, 4> GuiContexts{};
}  // namespace

GuiContext* GuiContextRecord(int32_t index) {
    if (index < 0 || index > 3) return nullptr;
    // Points into the static array: callers must not free it.
    return &GuiContexts[static_cast<size_t>(index)];
}

void SelectGuiContext(int32_t index) {
    const GuiContext* context = GuiContextRecord(index);
    if (context == nullptr) return;
    const GuiFontSet& fonts = context->fonts;
    // Copies pointers, not fonts, so the globals and the record share the same font objects.
    FontRegular = fonts.regular;
    FontSmall = fonts.small;
    FontBold = fonts.bold;
    FontIconLarge = fonts.iconLarge;
    FontIconSmall = fonts.iconSmall;
    FontIconMedium = fonts.iconMedium;
    FontFallback = fonts.fallback;
    FontFallbackSmall = fonts.fallbackSmall;
    // Slot order must match between the names and the record's textures.
    for (size_t slot = 0; slot < kMenuTextureCount; ++slot) {
        *SkinTextureSlot(kMenuTextureNames[slot]) = context->textures[slot];
    }
}

void FreeContextFonts(GuiContext* context) {
    GuiFontSet& fonts = context->fonts;
    // Takes the fields' addresses so that DeleteFont can clear the record itself, not a copy.
    for (FTFont** slot : {&fonts.regular, &fonts.small, &fonts.bold, &fonts.iconLarge, &fonts.iconSmall,
                          &fonts.iconMedium, &fonts.fallback, &fonts.fallbackSmall}) {
        DeleteFont(slot);
    }
}
