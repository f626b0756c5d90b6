// The note selection by layer: taking a layer's notes (or those of every unselected layer) out of the
// selection, and selecting a layer's notes. Relies on document/selection/selection.h and document/notes/note_set.h
// (the selection of the current track), document/notes/note_group_tree.h and sounds/sounds_panel.h.
// Main thread.
#pragma once

#include <cstdint>

// Removes from the selection every note whose body's entry-0 id (65535 meaning 0) is the id, keeping the
// order of the rest; a selection left empty gets the time range (-1, -1). Marks the Sounds panel.
void DeselectNotesOfLayer(uint16_t id);

// The same for every layer of the current track without the selected flag; then every selected note
// group whose notes all lie on locked layers loses its selection with its notes. Marks the Sounds panel
// (also when the track has no layers).
void DeselectNotesOfUnselectedLayers();

// Unless Command is held, empties the selection first; then adds every note of the current track whose
// body's entry-0 id (65535 meaning 0) is the id (includeHidden: hidden notes and notes on locked layers
// too) and sorts the selection.
void DLSelectNotesOfLayer(uint16_t id, bool includeHidden);
