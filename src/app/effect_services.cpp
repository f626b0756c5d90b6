// The effect services (see effect_services.h), with the input devices' lookups for the key effects
// (audio_io/input_layers/). Relies on storage/fep_list.h, storage/fep_time_range.h,
// notation/ (the scale in force, snapping to it), engine/analysis/ (series shaping),
// sounds/palette_entry.h, storage/ (Fep lookups), document/fep_cuts.h, editor/edit_brackets.h,
// editor/note_view_refresh.h and audio_io/playback/playback_position.h. Main thread; the settings are also read by the playback mixer
// under the render-cache lock, the series shaping called by rendering threads.
#include "app/effect_services.h"

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/live_effect_services.h"
#include "audio_io/input_layers/midi_learn.h"
#include "audio_io/playback/playback_position.h"
#include "render/playback_state.h"
#include "document/fep_cuts.h"
#include "editor/edit_brackets.h"
#include "editor/note_view_refresh.h"
#include "engine/analysis/harmonic_series_shaping.h"
#include "notation/musical_scales.h"
#include "notation/scale_segments.h"
#include "render/effects/effect_service_hooks.h"
#include "render/effects/input_key_effects.h"
#include "document/selection.h"
#include "sounds/palette_apply.h"
#include "sounds/palette_entry.h"
#include "sounds/sound_lookup.h"
#include "sounds/palette_preview.h"
#include "sounds/palette_selection.h"
#include "sounds/palette_targets.h"
#include "storage/fep_list.h"
#include "storage/fep_list_lookup.h"
#include "document/fep_name_kinds.h"
#include "storage/fep_time_range.h"

namespace {

// The current Fep's slots, or its current FepCut's while one is shown.
const FepValueSlot* CurrentEvolvingSettings() {
    FepListEntry* entry = FepListEntryAt(-1);
    if (entry == nullptr) return nullptr;
    if (entry->currentCut == 0) return entry->values;
    const FepCutEntry* cut = FepListCutAt(-1, entry->currentCut - 1);
    return cut != nullptr ? cut->values : nullptr;
}

float CurrentPlaybackTime() {
    const float time = DLPlaybackTime(0);
    return time == kNoPlaybackTime ? -1.0f : time;
}

// Whether the palette sound's source Fep is a Sound Palette Fep.
bool SoundFromPaletteFep(uint64_t key) {
    const PaletteEntry* palette = PaletteEntryFind(key);
    if (palette == nullptr || palette->sourceFepId == 0) return false;
    int32_t entry = -1;
    FepListFindById(palette->sourceFepId, &entry, nullptr);
    return entry >= 0 && FepListEntryIsPalette(entry);
}

// The palette's modes: the whole-track mode, the range mode of the selection and whether the palette's
// effects go to the selected layers.
void PaletteEditModes(bool* wholeTrack, bool* timeRange, bool* soundTool) {
    *wholeTrack = PaletteWholeTrackMode;
    *timeRange = SelectionByTimeRange;
    *soundTool = !PaletteToolsFree();
}

bool PaletteSliderDragActive() { return PaletteSliderDragging != nullptr; }

// The bake command edits its notes with one undo step under the progress text of the key.
bool BeginBakeEdits(const char* progressKey, NoteSet* set) {
    return BeginApplyingEdits(progressKey, false, false, true, set) != 0;
}

void EndBakeEdits(NoteSet* set) { EndApplyingEdits(false, set, false); }

// The palette's track-level edits are the editor's time-selection bracket: the layer prompt when the track
// has no layer, the notes cut at the range's edges (its own undo step), the edit lock.
bool BeginTrackLevelEdit() { return BeginTimeSelectionEdit(false) != 0; }

void EndTrackLevelEdit(bool sortNotes) { EndTimeSelectionEdit(sortNotes); }

std::vector<EffectEntry>* InputKeyList(InputDevice* device, uint16_t layerId, uint32_t midiKey) {
    if (!InputDeviceInTable(device) || midiKey >= 128) return nullptr;
    InputAssignment* entry = InputDeviceLayerEntry(device, layerId, true);
    return entry != nullptr ? &entry->keys[midiKey] : nullptr;
}

uint32_t InputDeviceIdOf(const InputDevice* device) {
    return InputDeviceInTable(device) ? device->source.deviceId : 0;
}

uint32_t InputDeviceKindById(uint32_t deviceId) {
    const InputDevice* device = InputDeviceById(deviceId);
    return device != nullptr ? device->source.kind : kInputKindNone;
}

uint32_t LearnState() { return MidiLearnMode; }
int32_t LearnKey() { return MidiLearnPitch; }
InputDevice* LearnInput() { return InputDeviceInTable(MidiLearnInput) ? MidiLearnInput : nullptr; }
void LearnChanged() { ++MidiLearnCount; }

}  // namespace

void InstallEffectServices() {
    InputKeyEffectHooks inputKeys = {};
    inputKeys.keyList = InputKeyList;
    inputKeys.deviceId = InputDeviceIdOf;
    inputKeys.deviceKind = InputDeviceKindById;
    inputKeys.learnState = LearnState;
    inputKeys.learnKey = LearnKey;
    inputKeys.learnInput = LearnInput;
    inputKeys.learnChanged = LearnChanged;
    SetInputKeyEffectHooks(inputKeys);

    EffectServiceHooks hooks = {};
    hooks.evolvingSettings = CurrentEvolvingSettings;
    hooks.currentFepTimeRange = CurrentFepTimeRange;
    hooks.markNoteDirty = NoteLayerMarkDirty;
    hooks.playbackTime = CurrentPlaybackTime;
    hooks.scaleMaskAtTime = ScaleMaskAtTime;
    hooks.snapPitchToScale = SnapPitchToScale;
    hooks.scaleNeighbourPitches = ScaleNeighbours;
    hooks.soundFromPaletteFep = SoundFromPaletteFep;
    hooks.resolveSoundSource = DLResolveSoundSource;
    hooks.spectrumPickPeaks = DLSpectrumPickPeaks;
    hooks.beginApplyingEdits = BeginBakeEdits;
    hooks.endApplyingEdits = EndBakeEdits;
    hooks.beginTrackEdit = BeginTrackLevelEdit;
    hooks.endTrackEdit = EndTrackLevelEdit;
    hooks.soundPreviewing = DLIsSoundPreviewing;
    hooks.paletteDragActive = PaletteSliderDragActive;
    hooks.editModes = PaletteEditModes;
    SetEffectServiceHooks(hooks);
    InstallLiveInputEffectServices();
}
