// Bar lookups of the transcription engine on the current track: the bar that holds a time, the last
// bar's index, and the length of the bar a group of chord items starts in. Bar line k closes bar k;
// bar 0 opens at the track's start time. Times within 0.0001 s count as equal. Reads the current
// track's bar lines only; the caller holds the document's edit protection.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/tolerance_float.h"

struct TrackNoteIndexSet;

// A group of chord items that start together, highest first; the items belong to the caller.
using ItemGroup = std::vector<TrackNoteIndexSet*>;

// The current track's bar count - 1; 0 when it has no bars or there is no current track.
uint32_t LastBarIndex();

// The first bar i up to LastBarIndex() whose closing line lies after t by more than 0.0001 s;
// LastBarIndex() for a time past the last line.
uint32_t BarIndexAtTime(float t);

// The length (seconds) of the bar holding the group's earliest item start, searched from bar `hint`:
// (at most LastBarIndex()), up while that start is not below the bar's closing line, down while it is below the bar's start.
// A group without items measures from time 0.
ToleranceFloat ItemGroupBarLength(const ItemGroup& group, uint32_t hint);
