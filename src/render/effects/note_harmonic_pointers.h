// Swapping the amplitude matrices of a note body's harmonics for other arrays, so that the editing
// view can show a body with preview amplitudes and put its own back. Relies on document/notes/note_data.h.
// Main thread under the edit lock.
#pragma once

#include <cstdint>

struct DLNoteData;

// Points the amplitude matrix of each of the body's harmonics (its harmonic count) at arrays[k].
// Nothing when body or arrays is null; the arrays stay the caller's.
void DLNoteDataSetHarmonicPointers(DLNoteData* body, uint16_t* const* arrays);
