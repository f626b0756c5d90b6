// A sound group's row clicked while MIDI learn runs (see sounds_panel_header_click.h).
#include "gui/sounds_panel_header_click.h"

#include "audio_io/input_layers/midi_learn.h"
#include "document/analysis/midi_learn_state.h"
#include "document/effects/palette_entry.h"
#include "document/effects/palette_table.h"
#include "gui/toolkit/panel_records.h"
#include "render/effects/effect_key.h"
#include "editor/effects/palette_apply.h"
#include "editor/effects/palette_effect_commands.h"
#include "sounds/palette_rows.h"
#include "sounds/sounds_panel.h"

int32_t SoundsPanelHeaderClick(int32_t /*x*/, int32_t /*y*/, bool clicked, uint32_t modifiers, uint32_t panelId,
                               uint64_t itemId) {
    const auto fepId = static_cast<uint32_t>(itemId);
    if (!clicked || modifiers != 0 || MidiLearnMode != 2 || MidiLearnPitch < 0) return 1;
    // The group's shown sounds go onto the learn key and the keys above it, one each; a sound already on
    // its key comes off it.
    const int8_t learnKey = MidiLearnPitch;
    for (uint32_t i = 0; i < PaletteCount; ++i) {
        PaletteEntry& sound = PaletteTable[i];
        if (EffectKeyType(sound.key) != kEffectTypeSound || sound.category != panelId || sound.sourceFepId != fepId) {
            continue;
        }
        if (PanelFindEntryById(panelId, fepId, sound.key) == nullptr) continue;
        const EffectKey key = sound.key;
        if (DLIsEffectOnLearnKey(key)) {
            DLRemovePaletteEffect(key);
        } else {
            const PaletteRowTarget target{key, kNoPaletteStep, 0, panelId, kPaletteFirstSliderControl, false};
            PaletteApplySlider(target, 0, kPaletteClickPlain, false, false, false, 0.0f);
        }
        sound.flags = static_cast<uint8_t>(sound.flags & ~kPaletteExpanded);
        if (MidiLearnPitch >= 127) break;
        ++MidiLearnPitch;
    }
    MidiLearnPitch = learnKey;
    DLInvalidateSoundsPanel();
    return 1;
}
