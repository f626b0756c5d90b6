// Opening and closing time at a position of a track: the later bar lines, notes and note-set ranges move
// together, so that every range edit that makes or takes room keeps them in step. Relies on
// document/tracks/track_table.h, document/notes/note_set.h (every set of the chain), document/notes/note_access.h (a note's
// frame length), document/script_index_notices.h (a bar added in front) and document/selection/range_edit_hooks.h (the
// Fep id, re-deriving a note's placement). Main thread; the callers hold the edit lock (each operation that
// changes notes asserts it) and this code takes no lock of its own.
#pragma once

#include <cstdint>

// Opens (delta > 0) or closes (delta < 0) delta seconds of time at `position` on the track (-1 =
// current), with p = position - 0.001:
// - every bar line at or after p moves by delta; when the start time is at or after p, a bar line at
//   start time + delta is added in front (none once the track has 3072 lines) and the script bars are
//   told; the start time itself never moves;
// - every note whose placement start is at or after position - (half its frame + 0.001) moves by delta
//   (start and end), its placement re-derived;
// - every note set of the track: opening moves a start or end at or after p; closing, with
//   q = position + delta, turns a start or end at or after q - 0.001 into max(q, it + delta).
// Nothing for a track that is not valid or a delta of 0 (no bar without length is added).
void DLShiftTime(int32_t track, float position, float delta);
