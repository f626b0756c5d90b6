// The effect services (see effect_services.h): the palette's preview and drag state, the scale in force,
// a palette sound's source Fep, loading a sound's source track, the analysis's series shaping and the
// input devices' kinds, with the live-input service of audio_io/input_layers/. Relies on sounds/,
// notation/scale_segments.h, engine/analysis/ (series shaping) and storage/ (Fep lookups). Main thread;
// the series shaping called by rendering threads.
#include "app/effect_services.h"

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/live_effect_services.h"
#include "audio_io/input_layers/midi_learn.h"
#include "render/playback_position.h"
#include "document/feps/fep_cuts.h"
#include "document/feps/fep_name_kinds.h"
#include "editor/edit_brackets.h"
#include "editor/notes/note_view_refresh.h"
#include "render/playback_state.h"
#include "engine/analysis/harmonic_series_shaping.h"
#include "notation/scale_segments.h"
#include "render/effects/effect_service_hooks.h"
#include "editor/effects/palette_apply.h"
#include "document/effects/palette_entry.h"
#include "editor/effects/palette_preview.h"
#include "sounds/sound_lookup.h"
#include "storage/fep_list_lookup.h"

namespace {

// Whether the palette sound's source Fep is a Sound Palette Fep.
bool SoundFromPaletteFep(uint64_t key) {
    const PaletteEntry* palette = PaletteEntryFind(key);
    if (palette == nullptr || palette->sourceFepId == 0) return false;
    int32_t entry = -1;
    FepListFindById(palette->sourceFepId, &entry, nullptr);
    return entry >= 0 && FepListEntryIsPalette(entry);
}

bool PaletteSliderDragActive() { return PaletteSliderDragging != nullptr; }

uint32_t InputDeviceKindById(uint32_t deviceId) {
    const InputDevice* device = InputDeviceById(deviceId);
    return device != nullptr ? device->source.kind : kInputKindNone;
}

}  // namespace

void InstallEffectServices() {
    EffectServiceHooks hooks = {};
    hooks.scaleMaskAtTime = ScaleMaskAtTime;
    hooks.soundFromPaletteFep = SoundFromPaletteFep;
    hooks.resolveSoundSource = DLResolveSoundSource;
    hooks.spectrumPickPeaks = DLSpectrumPickPeaks;
    hooks.soundPreviewing = DLIsSoundPreviewing;
    hooks.paletteDragActive = PaletteSliderDragActive;
    hooks.inputDeviceKind = InputDeviceKindById;
    SetEffectServiceHooks(hooks);
    InstallLiveInputEffectServices();
}
