// Previewing a Sound Palette sound (see preview_sound.h). Main thread.
#include "gui/preview_sound.h"

#include "document/feps/fep_cuts.h"
#include "gui/fep_play_preview.h"
#include "sounds/sound_lookup.h"
#include "sounds/sounds_panel.h"

bool DLPreviewSound(EffectKey key, int32_t option) {
    const FepCutEntry* cut = SoundFepCut(key);
    if (cut == nullptr || FepPlayPreview(cut->fepId, -1, option, 1) == 0) return false;
    DLInvalidateSoundsPanel();
    return true;
}
