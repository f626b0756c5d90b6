// What the Sound Palette may act on now (see palette_targets.h).
#include "sounds/palette_targets.h"

#include <variant>

#include "audio_io/input_layers/midi_learn.h"
#include "document/analysis/input_layer_recording.h"
#include "document/notes/note_set.h"
#include "document/selection/selection_view_state.h"
#include "editor/layers_panel_values.h"
#include "editor/midi_learn_mode.h"
#include "gui/toolkit/panel_records.h"
#include "sounds/palette_selection.h"

bool PaletteToolsFree() { return !SoundTargetIsLayer(false); }

bool PaletteHasSelectedNotes() { return NoteSelectionSet != nullptr && NoteSelectionSet->count != 0; }

bool PaletteHasSelection() {
    if (PaletteWholeTrackMode || PaletteHasSelectedNotes()) return true;
    const NoteSet* set = NoteSelectionSet;
    return set != nullptr && set->end >= 0.0f && set->end > set->start;
}

bool PaletteLearnMode() { return IsMidiLearnActive(); }

bool SliderKnobShown(const PanelEntry& entry) {
    const auto* slider = std::get_if<PanelSliderPayload>(&entry.payload);
    if (slider != nullptr && slider->builderValue != 0) return true;
    if (InputLayerRecordingActive(false, false) || SoundTargetIsLayer(false) || PaletteSelectionTargetFlag) return true;
    if (IsMidiLearnActive() && MidiLearnController >= 0) return true;
    const NoteSet* set = NoteSelectionSet;
    return set != nullptr && set->end > set->start;
}
