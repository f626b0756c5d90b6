// The operations of quendal.SliceRange that other script types and the frame notices call: making sure
// the note holds the range's frames, filing the Harmonics made from a range, and
// passing frame insertions, removals and moves on to those Harmonics. Main thread, interpreter lock
// held; the note grows under the edit lock ScriptBeginTrackEdit takes.
#pragma once

#include <cstdint>

#include "script_api/script_object_records.h"

// Lengthens the range's note with silent frames so that the range's last frame lies inside it (at most
// 30 seconds of frames); the range keeps its first and last. True (also when nothing was needed), or
// false with the error ("SliceRange 'end' time must not be greater than 30 seconds", "Could not create
// SliceRange", or the edit guard's).
bool SliceRangeEnsureFrames(PyObject* range);

// Files a Harmonic under its harmonic index with the range it was made from. False with the
// interpreter's error when the weak reference cannot be made.
bool SliceRangeRegisterHarmonic(SliceRangeObject* range, PyObject* harmonic, int32_t index);

// Passes count frames inserted (count > 0) or -count removed at position, or the block of count frames
// moved from `from` to `to`, on to every live Harmonic of the range. Never raises.
void SliceRangeForwardInsertDelete(SliceRangeObject* range, int32_t position, int32_t count);
void SliceRangeForwardMove(SliceRangeObject* range, int32_t from, int32_t to, int32_t count);
