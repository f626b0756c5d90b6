// Positions of a time on the beat grid of one bar: the index of the first grid entry whose fraction of
// the bar lies past the time's own fraction, nudged by a small bias so that a time sitting on a grid
// point counts as at it (after), before it (before) or near it. Relies on document/timing/bar_lines.h for the
// bars of the current track and on the grid table of document/notes/note_command_hooks.h. Reads the current
// track only; main thread, edit lock held or the track not being edited elsewhere.
#pragma once

#include <cstdint>

#include "document/notes/note_command_hooks.h"

// The first j in 0..n whose table entry's fraction exceeds (time - barStart) / barLength + bias; n when
// none, and n for a bar of zero or negative length. table holds n + 1 entries (entry n = the bar's end).
uint32_t BarGridIndexAt(float barStart, float barLength, const BeatGridEntry* table, uint32_t n, float time,
                        double bias);

// BarGridIndexAt over bar `bar` of the current track (bar start to bar line `bar`) with bias +0.01, -0.01
// and -0.001 respectively; n when the current track has no such bar.
uint32_t BarGridIndexAfter(uint32_t bar, const BeatGridEntry* table, uint32_t n, float time);
uint32_t BarGridIndexBefore(uint32_t bar, const BeatGridEntry* table, uint32_t n, float time);
uint32_t BarGridIndexNear(uint32_t bar, const BeatGridEntry* table, uint32_t n, float time);
