// The candidate list of one note body: timbre descriptions of its successive windows are matched
// against the timbre store, the per-type mean scores are penalised where the note's features leave a
// type's bounds, related types are merged, and a close voice wins over a voice-like instrument.
// Relies on recognition/timbre_store_match.h, recognition/note_features.h and
// recognition/instrument_types.h. Runs on recognition workers on their own notes' bodies.
#pragma once

#include <cstdint>

struct DLNoteData;

// Computes the candidate list of the body, leaving excludedGroup (-1 none) out of the search.
// A percussion body keeps its layer with level 5 and score 1 and no further entries; a pitched body
// without a describable window keeps the empty list.
void TimbreMatchNote(DLNoteData* body, int32_t excludedGroup);
