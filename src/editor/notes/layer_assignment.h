// Moving the selected notes to a layer, and the Edit menu's repeat of the last such move ("Repeat:
// Move Selection To '%s'"). Relies on document/selection/selection.h and document/notes/note_set.h (the selection),
// document/notes/note_splitting.h (cutting notes at the selected range), storage/undo_change_set.h,
// recognition/layer_changes.h and recognition/instrument_training.h. Main thread.
#pragma once

#include <cstddef>
#include <cstdint>

// The layer the selected notes were last moved to; kLayerZeroId (65535) when none.
extern uint16_t LastAssignedLayerId;

// Moves the selected notes of the current track to the layer id: an empty selection with a selected
// time range (end > start) first takes the notes of that range; an undo step is stored for the selected
// notes; under the edit lock the notes are cut at the selected range and the layer is added when the
// track lacks it; each selected note with a body gets entry 0 of its layer block = (id, its value,
// score 1.0), and with trainingIndex >= 0 its timbre is taught. Afterwards the note groups and note
// images are refreshed, ids other than 0 and 65535 become LastAssignedLayerId, and the track is marked
// changed. Nothing without a current track.
void DLAssignSelectedNotesToLayer(uint16_t id, int32_t trainingIndex);

// Whether a last-assigned layer is set.
bool RepeatLayerAvailable();
// The last-assigned layer's name in the current track (DLLayerNameById), or null when none is set.
const char16_t* RepeatLayerName();
// DLAssignSelectedNotesToLayer with the last-assigned id and no training; nothing when none is set.
void RepeatLayerAssignment();
// DLAssignSelectedNotesToLayer to layer 0 without training.
void AssignSelectedNotesToOther();

// The repeat item's text, "Repeat: Move Selection To '<name>'", into dest (capacity units). Returns
// false, dest untouched, when no last-assigned layer is set.
bool RepeatLayerMenuText(char16_t* dest, size_t capacity);
