// Phases and pans of a note body's layers: writing single samples, and re-deriving every layer's
// per-frame phase pairs by integrating its frequency, optionally from a starting phase estimated from
// the stored phases near the onset. Relies on document/notes/note_data.h, document/tracks/track_table.h and the
// body readers of document/notes/note_body_readers.h and document/harmonics/harmonic_sample_values.h.
// Callers hold the edit lock.
#pragma once

#include <cstdint>

struct DLNoteData;

// Writes one phase pair at frame (first .. end - 1) of layer `layer` of harmonic k when all three are
// in range and the harmonic has a phase array; else nothing.
void NoteDataSetPhaseAt(DLNoteData* body, uint32_t k, int32_t frame, uint32_t phasePair, int32_t layer);

// The same for one pan sample.
void NoteDataSetPanAt(DLNoteData* body, uint32_t k, int32_t frame, int16_t pan, int32_t layer);

// Recomputes the phase pairs of every layer of a pitched body: from the first frame on, each phase
// grows by 2 pi x the layer's frequency (the last non-zero one where it is 0) x step (seconds).
// Without estimate both phases start at 0; with it they start at the value that best agrees with the
// stored phases of a window near the onset (0.15 s long, starting 0.05 s in, on the track's time
// step), each wound back to the first frame and weighted by its amplitude. track: -1 = current.
// Nothing for a percussion body, or when the track argument names no track.
void NoteDataRebuildPhases(DLNoteData* body, int32_t track, bool estimate, double step);
