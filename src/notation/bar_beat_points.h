// The beat points of one bar of the current track: the points inside a bar that the view's grid, the
// ruler, snapping, the metronome and the Duplicate command step along, at a given density. Relies on
// document/tracks/track_table.h (the current track's time signature) and document/notes/note_command_hooks.h
// (the entry record). Main thread.
#pragma once

#include <cstdint>

#include "document/notes/note_command_hooks.h"

// Entries an automatic grid needs at most: 12 beats x 16 subdivisions and the end entry.
constexpr uint32_t kAutoBeatGridEntries = 12 * 16 + 1;

// Writes the points inside one bar of the current track (track 0 when none is current) in rising order,
// then the end entry {1.0, 0}, and returns the number of entries before the end entry. Kinds: 1 a beat
// (in compound metres, numerators of 6 or more divisible by 3, only every third beat), 2 a subdivision.
// subdivisionsPerBeat: -1 chooses them by density (16 above 11.999, 8 above 5.999, 4 above 2.999, 2 above
// 1.499, else 1; every second beat only at a density of 0.125 or less; nothing at or below 0.125 for an
// odd numerator or 0.0625 for an even one); below 1 (not -1) gives only the end entry.
// capacity: entries out may hold, at least 1; the points that do not fit with the end entry are left
// out (the count says how many were written). Nothing is written for a null out or a capacity of 0.
uint32_t BuildBarBeatPoints(BeatGridEntry* out, uint32_t capacity, int32_t subdivisionsPerBeat, float density);
