// What the Sound Palette may act on now (see palette_targets.h).
#include "sounds/palette_targets.h"

#include "document/note_set.h"
#include "editor/layers_panel_values.h"
#include "editor/midi_learn_mode.h"
#include "sounds/palette_selection.h"

bool PaletteToolsFree() { return !SoundTargetIsLayer(false); }

bool PaletteHasSelectedNotes() { return NoteSelectionSet != nullptr && NoteSelectionSet->count != 0; }

bool PaletteHasSelection() {
    if (PaletteWholeTrackMode || PaletteHasSelectedNotes()) return true;
    const NoteSet* set = NoteSelectionSet;
    return set != nullptr && set->end >= 0.0f && set->end > set->start;
}

bool PaletteLearnMode() { return IsMidiLearnActive(); }
