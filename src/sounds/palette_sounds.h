// The effects of a note's layer given to the note: the entries of one effect list of the note's layer
// and of the track's master layer (id 0) merged into the note's own list over the note's span, as
// notes made by live input, scripts and sound drops get them. Relies on document/tracks/track_table.h and
// render/effects/effect_range_edits.h (the merge). Callers hold the edit lock.
#pragma once

#include <cstdint>

struct DLNote;

// Merges effect list `list` (0 or 1; 2 stands for 0) of the note's layer, and then the same list of the
// track's master layer, into the note's body over the note's span (track -1 = current). The master
// layer's list is merged once when the note is on it. Returns 1 when an entry was merged; 0 for a note
// without body, a bad track or when neither list holds an entry.
uint32_t NoteMergeLayerEffects(DLNote* note, uint32_t list, int32_t track);

// NoteMergeLayerEffects for note noteIndex of the track's first note list (-1 = current); flag is not
// looked at. 0 for an index outside the list.
uint32_t DLNoteApplyLayerEffects(uint32_t list, uint32_t noteIndex, int32_t track, uint32_t flag);
