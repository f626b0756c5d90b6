// Where the MIDI export places a time: ticks counted bar by bar over the track's bar lines, so that the
// file keeps the Fep's bar grid wherever its tempo changes. A bar holds 1024 x numerator / denominator
// ticks, 256 to the quarter note (3/4 and 6/8: 768; 2/2: 1024; 7/8: 896). Relies on
// document/tracks/track_table.h and document/timing/bar_lines.h; reads the track on the main thread or under the edit
// lock.
#pragma once

#include <cstdint>

// Ticks per quarter note of the exported files' division.
constexpr uint32_t kMidiTicksPerQuarter = 256;

// Ticks in a bar of the metre: 1024 x numerator / denominator; a metre without numerator or denominator
// counts as 4/4.
uint32_t MidiTicksPerBar(uint32_t numerator, uint32_t denominator);

// The tick of time t in the track (-1 = current), tick 0 being the start of the bar that holds
// rangeStart: whole bars walked from there plus the share of t's bar, rounded, never below 0; the end of
// the last bar for a time past it; 0 when no bar line lies after rangeStart.
uint32_t SecondsToMidiTicks(int32_t track, float t, float rangeStart);
