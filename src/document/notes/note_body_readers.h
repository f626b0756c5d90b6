// Note-body readers shared by the document, the renderer and the editing view: the fundamental and a
// harmonic's frequency at a frame, with the frame held inside the body. Relies on
// document/notes/note_data.h. Read only; callers that may race with edits hold the edit lock.
#pragma once

#include <cstdint>

struct DLNoteData;

// The fundamental in Hz at the frame, the frame limited to first .. end - 1 (a percussion body always
// gives its one pitch). 0 without a body, without frames or without a pitch array.
float NotePitchAtFrame(const DLNoteData* body, int32_t frame);

// The frequency in Hz of layer `layer` of harmonic k at the frame (limited as above). With layer -1
// on a pitched body whose harmonic has a number h > 0: the model frequency h f0 (B (h^2 - 1) + 1 when
// B > 0). Otherwise the stored frequency of the layer (layer -1 counting as 0), 0 when the layer is
// not below the harmonic's layer count. 0 without a body, frames, or for k not below the count.
float NoteHarmonicFreqAtFrame(const DLNoteData* body, uint32_t k, int32_t frame, int32_t layer);
