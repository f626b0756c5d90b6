// What the Sound Palette may act on now (see palette_targets.h).
#include "sounds/palette_targets.h"

#include <variant>

#include "document/analysis/input_layer_recording.h"
#include "document/notes/note_set.h"
#include "document/selection/selection_view_state.h"
#include "document/analysis/midi_learn_state.h"
#include "document/tracks/layer_operations.h"
#include "gui/toolkit/panel_records.h"
#include "sounds/palette_selection.h"

uint8_t SoundToolsRangeSwitch = 1;

namespace {

// The view mode a script chooses to have the sound tools act on the selection.
constexpr uint32_t kScriptDrawingSound = 5;

}  // namespace

bool SoundTargetIsLayer(bool checkRecording) {
    if (IsMidiLearnActive() || DLFirstSelectedLayer(-1) == nullptr) return false;
    const bool recording = InputLayerRecordingActive(false, false);
    const NoteSet* s = NoteSelectionSet;
    // A missing set counts as empty. Selected notes make the set non-empty even when its time
    // range has no length.
    const bool emptySelection = s == nullptr || (s->count == 0 && !(s->end > s->start));
    if (SoundToolsRangeSwitch == 0 && emptySelection) return checkRecording ? !recording : true;
    const bool r = recording || ScriptViewMode == kScriptDrawingSound;
    // With checkRecording, a recording in progress gives false, while script view mode 5 without
    // recording gives true. When neither holds, r is already false and falls through.
    if (checkRecording && r) return !recording;
    return r;
}

bool PaletteToolsFree() { return !SoundTargetIsLayer(false); }

bool PaletteHasSelectedNotes() { return NoteSelectionSet != nullptr && NoteSelectionSet->count != 0; }

bool PaletteHasSelection() {
    if (PaletteWholeTrackMode || PaletteHasSelectedNotes()) return true;
    const NoteSet* set = NoteSelectionSet;
    // The range must also end at or after 0: one from -2 to -1 has length but does not count.
    return set != nullptr && set->end >= 0.0f && set->end > set->start;
}

bool PaletteLearnMode() { return IsMidiLearnActive(); }

bool SliderKnobShown(const PanelEntry& entry) {
    const auto* slider = std::get_if<PanelSliderPayload>(&entry.payload);
    // A payload of another kind gives a null pointer, and the entry is then judged by the shared
    // state below alone.
    if (slider != nullptr && slider->builderValue != 0) return true;
    if (InputLayerRecordingActive(false, false) || SoundTargetIsLayer(false) || PaletteSelectionTargetFlag) return true;
    if (IsMidiLearnActive() && MidiLearnController >= 0) return true;
    const NoteSet* set = NoteSelectionSet;
    // Unlike PaletteHasSelection, this looks only at the range's length, so selected notes without
    // a span do not bring up the knob here.
    return set != nullptr && set->end > set->start;
}
