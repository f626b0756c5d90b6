// The layer-candidate list of a note body as instrument recognition reads and writes it: eight
// NoteLayerEntry records in descending score order, entry 0 being the note's layer. The level of an
// entry is the low byte of its second word and its score the f32 stored in its 32-bit value.
// Relies on document/notes/note_data.h. Whoever owns the body at the time (a recognition worker for the
// notes of its range, else the edit-lock holder) calls these.
#pragma once

#include <cstdint>

#include "document/notes/note_data.h"

// An empty entry's layer id.
constexpr uint16_t kEmptyCandidate = 65535;
// Scores below this make no candidate.
constexpr float kCandidateMinimumScore = 0.1f;

float CandidateScore(const NoteLayerEntry& entry);
uint8_t CandidateLevel(const NoteLayerEntry& entry);
void SetCandidate(NoteLayerEntry& entry, uint16_t layerId, uint8_t level, float score);

// The empty list: entry 0 = (0, 0, 0), entries 1..7 = (65535, 0, 0).
void EmptyLayerCandidates(NoteLayerEntry* list);

// Writes up to eight candidates into the list (emptied first): repeatedly the type with the largest
// score (the lowest id among equal scores) while that score is at least 0.1, with its level rounded
// (levels[t] + 0.5 truncated); the chosen type's score and level are zeroed before the next pick.
// scores and levels have 128 entries and are changed.
void FillLayerCandidates(NoteLayerEntry* list, float* scores, float* levels);
