// The effect a double click opens for editing (see palette_effect_to_edit.h). Main thread.
#include "editor/effects/palette_effect_to_edit.h"

#include "editor/effects/palette_apply.h"
#include "editor/effects/palette_notices.h"
#include "sounds/palette_selection.h"
#include "sounds/sounds_panel.h"

// A linear search for the armed key that falls back to index 0, so a non-empty list gives a usable
// index.
int32_t FindEffectToEdit(const EffectEntry* list, uint16_t count) {
    if (list == nullptr || count == 0) {
        DLCancelPaletteDrag(0);
        return -1;
    }
    int32_t found = 0;
    for (uint16_t i = 0; i < count; ++i) {
        if (list[i].key == PaletteArmed.key) {
            found = i;
            break;
        }
    }
    // Differs only when the search fell back to entry 0; the value slot restarts at 0 because it
    // counted another effect's values.
    if (list[found].key != PaletteArmed.key) {
        PaletteArmed.key = list[found].key;
        PaletteArmed.stepKey = kNoPaletteStep;
        PaletteArmed.valueIndex = 0;
    }
    DLInvalidateSoundsPanel();
    return found;
}
