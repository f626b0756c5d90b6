// Notices to the live script slice objects of a note: frames of its body inserted, removed or moved,
// so that a script's Slice objects and slice ranges keep naming the same frames. Called by the scripting
// API's slice edits (script_api/script_slice_edits.h) and by the slice and slice range types. Main thread; each takes the interpreter
// lock and does nothing without a live, valid Fep object of the id.
#pragma once

#include <cstdint>

// Frames of note noteIndex of the Fep fepId at or after position moved by count: count > 0 inserted,
// count < 0 removed (the Slices of removed frames report themselves deleted).
void NoteShiftFrames(uint32_t fepId, uint32_t noteIndex, int32_t position, int32_t count);

// The block of count frames at from moved so that its first frame is now at to.
void NoteMoveFrames(uint32_t fepId, uint32_t noteIndex, int32_t from, int32_t to, int32_t count);
