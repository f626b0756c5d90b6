// The beat grid of one bar at the view's zoom: the points inside a bar that snapping and the Duplicate
// command step along. Relies on document/track_table.h (the current track's time signature) and
// document/note_command_hooks.h (the table's entry record). Main thread.
#pragma once

#include <cstdint>

#include "document/note_command_hooks.h"

// Fills table (kMaxBeatSubdivisions + 1 entries) with the points inside one bar of the current track in
// rising order, then the bar's end (1.0), and returns the number of inside points N.
// Interim: one point per beat of the metre (numerator - 1 points, 4 beats without a current track);
// the zoom's finer and coarser grids are not built.
uint32_t BuildBeatSubdivisions(BeatSubdivision* table);
