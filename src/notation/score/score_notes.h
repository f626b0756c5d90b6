// The notes of the current Fep's track as the notation elements reach them: its note count and one
// note record of its first note list by index. Relies on the document's track table.
// Main thread (the score layout's rebuild).
#pragma once

#include <cstdint>

struct DLNote;

// Notes in the current track's first note list; 0 without a current track.
uint32_t ScoreNoteCount();
// Note `index` of the current track's first note list, or null past the count or without a track.
DLNote* ScoreNoteAt(uint32_t index);
