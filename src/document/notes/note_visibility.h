// Whether a note is shown and selectable: its hidden flag, its layer's hidden and solo flags and the
// state of fepping; the percussion test and the lookup of a layer by id. A note whose body names a
// layer the track lacks is moved to layer 0. Relies on document/tracks/track_table.h, document/notes/note_data.h
// and document/tracks/layer_operations.h. Main thread, or under the edit lock.
#pragma once

#include <cstdint>

struct DLLayer;
struct DLNote;

// When set, notes with the hidden flag count as visible. False at start; nothing in the document
// model sets it.
extern bool NoteHidingOverride;
// Set while the fepping task builds a track; notes on missing layers are then simply not visible.
extern bool FeppingInProgress;
// The current track has a layer with the solo flag (kept by DLUpdateLayerSoloState).
extern bool SomeLayerSolo;

// True when the note has a body whose flags are negative (the percussion bit); false without one.
bool DLNoteIsPercussion(const DLNote* note);

// The layer record with that id among the track's layers (-1 = current), or null (also for a bad track).
DLLayer* DLFindLayerRecord(uint16_t layerId, int32_t track);

// Whether the note is shown and selectable on the track (-1 = current):
// 1. hidden (0x100) is not visible, unless NoteHidingOverride or either ignore argument is set;
// 2. the layer is the body's entry-0 layer id (65535 or more counts as 0), id 0 without a body;
// 3. a layer the track lacks: not visible while FeppingInProgress or without a body; otherwise the
//    body's layer id is repaired to 65535 and layer 0 is used, the note being visible when even that
//    is missing;
// 4. with no layer solo on the track (SomeLayerSolo for the current one) the note is visible unless its
//    layer is hidden (0x02); with some layer solo only when its layer is solo (0x08) and not hidden.
// False for a bad track.
bool DLNoteIsVisible(const DLNote* note, int32_t track, bool ignoreHiddenA, bool ignoreHiddenB);
