// The layers of a project file as an open places them: each stored layer gets its id (by name through
// the instrument definitions, by stored id when an undo snapshot is restored, by its index for files
// older than version 70), note bodies that used the stored id are moved to the new one, layers of the
// same name merge when a file is merged into an existing track, and at most 512 layers stay.
// Relies on recognition/instrument_types.h and the reading core's layer hook
// (storage/project_track_extras.h). Main thread, under the caller's edit lock.
#pragma once

#include <cstdint>

// Layer ids marked while an open rewrites note bodies, so that a body moved to a new id is never
// taken for a body of a later layer whose stored id equals that new id.
constexpr uint16_t kOpenLayerIdMark = 0x8000;

// State of one open's layer placement, for the body being read.
struct OpenLayerPlacement {
    int32_t version;      // the file's version byte
    bool restore;         // an undo snapshot is restored: stored ids are kept
    bool merge;           // layers of the same name as the track's own merge into them
    uint32_t mergeBase;   // first note of list 0 that the file brought (0 without merging)
    uint32_t storedIndex; // how many stored layers of this body were placed so far
    bool rewritten;       // some note body's layer id was rewritten (and marked)
};

// Starts the placement of one body's layers.
void OpenLayerPlacementBegin(OpenLayerPlacement* placement, int32_t version, bool restore, bool merge,
                             uint32_t mergeBase);

// The reading core's layer hook (ProjectLayerPlacer) with an OpenLayerPlacement as context: gives the
// layer just read into slot `slot` of the track its id and answers whether it stays. A layer past slot
// 511 is dropped without being looked at.
bool OpenPlaceLayer(uint32_t track, uint32_t slot, uint16_t storedId, void* placement);

// After the last layer of a body: clears the picked bit of every layer of the track and, when ids were
// rewritten, takes the marks off the note bodies of list 0 from the merge base on.
void OpenLayerPlacementEnd(const OpenLayerPlacement* placement, uint32_t track);

// Moves the bodies of list 0 from `from` on whose layer id is oldId to newId (with kOpenLayerIdMark
// when mark is set). Returns how many bodies moved.
uint32_t OpenRewriteNoteLayers(uint32_t track, uint32_t from, uint16_t oldId, uint16_t newId, bool mark);
