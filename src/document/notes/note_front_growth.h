// Growing a note at its front with frames that rise into its first sound: for a note whose start the
// analysis found late, the frames between the heard attack and the found start.
// Relies on document/notes/slice_editing.h (frames inserted at a note's start). Callers hold the edit lock.
#pragma once

#include <cstdint>

struct DLNote;

// Adds n frames at the front of the note's pitched body, each a copy of the old first frame's
// fundamental, formant, pans and frequencies, with every phase wound back by the frame's advance at
// that frequency so that the partials run on into the old first frame without a jump; the amplitudes
// rise in even steps, added frame j (from 0) taking (j + 1) / (n + 1) of the old first frame's. The
// note's start, placement start, sorted start and source start move earlier by n time steps. Returns
// n; 0 when nothing was done (no body, a percussion body, n below 1); -1 when the body cannot be grown
// (the note is then as it was). track: -1 = current.
int32_t NoteGrowFrontRising(DLNote* note, int32_t track, int32_t n);
