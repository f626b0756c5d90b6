// The view state and trailer of project files: after the last track body, the editing view's state
// (storage/stored_view_state.h), the global tempo (DefaultTempo, document/tracks/track_tempo.h), reserved and
// ignored fields, one zero per track, the view scale; then, in the full form, 8 zero bytes.
// The file belongs to the calling thread; the globals are main-thread state.
#pragma once

#include <cstdint>
#include <cstdio>

// Writes the view state of a file of trackCount tracks in the newest layout. Returns 1, or 0 when a
// field could not be written.
int32_t WriteProjectViewState(FILE* file, uint32_t trackCount);

// Reads the view state of a file of the given version with trackCount tracks. With restore the view
// flag, view words, view values, view record, tempo and view scale go into the globals (and the three
// view blocks and the cleared word are emptied); otherwise they are read past. Returns 1, or 0 when a
// per-track zero is not 0 (a corrupt file).
int32_t ReadProjectViewState(FILE* file, int32_t version, uint32_t trackCount, bool restore);

// Writes the trailer: 8 zero bytes. Returns 1, or 0 on a write failure.
int32_t WriteProjectTrailer(FILE* file);

// Reads past the trailer of a file of the given version (present from version 116).
void SkipProjectTrailer(FILE* file, int32_t version);
