// The later sections of a project file's track body: stems, track-wide mixing values, the metronome
// layer, the layers (storage/project_layer_record.h), the note-group tree
// (storage/note_group_tree_record.h), the background image, the track effects
// (document/effects/effect_list_record.h), markers and the chord-diagram mode. Relies on document/tracks/track_table.h.
// The file belongs to the calling thread; the caller holds the edit lock for the track.
#pragma once

#include <cstdint>
#include <cstdio>

struct DLTrack;

// Decides what becomes of a layer just read into slot `slot` of the track's layer table (or into a
// scratch record when slot is 512 or more) with its stored id. Return true to keep it: the hook has then
// given it its id and the reader raises the layer count. A dropped layer's effect lists are freed by the
// reader.
using ProjectLayerPlacer = bool (*)(uint32_t track, uint32_t slot, uint16_t storedId, void* context);

// How the later sections are read.
struct ProjectExtrasReadMode {
    int32_t version;
    bool restore;          // an undo snapshot: group selection is kept
    bool merge;            // layers are added to the track's own and groups appended
    uint32_t mergeBase;    // notes of list 0 the track had before the file's notes (merge only)
    ProjectLayerPlacer placeLayer;  // null: keep a layer below slot 512 under its stored id unless 65535
    void* placerContext;
};

// Writes fields 24 to 32 in the newest layout. Returns 1, or 0 on a write failure.
int32_t WriteProjectTrackExtras(FILE* file, const DLTrack* track);

// Reads fields 24 to 32 of the given version into track (index in the track table). Counts above the
// track's capacities keep what fits and skip the rest. Returns 1; 0 when the file is refused: a layer
// record or the track effects refused, a background image or marker count that the rest of the file
// cannot hold, or a table that cannot be made.
int32_t ReadProjectTrackExtras(FILE* file, uint32_t track, const ProjectExtrasReadMode& mode);
