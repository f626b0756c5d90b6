// The notes the tempo tracker reads: positions in the current track's note list 0, in order, and the
// reading of a listed note's start and end (the DLNote start and end that scripts read). Nothing in the
// program fills the list; whoever runs the tracker does. Main thread.
#pragma once

#include <cstdint>
#include <vector>

// Positions in the current track's note list 0; empty at start.
extern std::vector<uint32_t> TempoNoteIndexList;

// The start and end (seconds) of listed note k. False, with nothing written, when k is past the list,
// there is no current track, or the listed position is past the track's notes.
bool TempoListedNoteTimes(uint32_t k, float* start, float* end);
