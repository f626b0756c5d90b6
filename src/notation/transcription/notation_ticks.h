// Notation ticks of the transcription engine: the grid of 32 ticks a whole note on which notes are
// placed in the score (a bar of n/d holds 32 n / d ticks), the conversions between notation times and
// ticks against the current track's bar lines, the bar cursors the quantiser walks per staff and voice,
// and the small passes over the current track's notes that use them (chord ends, short notes, notation
// times from ticks, seconds per tick). Reads and writes notes and bar lines of the current track; the
// caller holds the document's edit protection.
#pragma once

#include <cstdint>

#include "notation/time_signature.h"
#include "notation/transcription/note_orders.h"

// Ticks of a whole note.
constexpr uint32_t kTicksPerWholeNote = 32;
// The length the tick passes give a bar when the track has no bar lines (seconds).
constexpr float kBarLengthWithoutLines = 2.0f;

// Ticks in a bar of the signature: 32 x numerator / denominator in integer arithmetic; 0 for a
// denominator of 0.
uint32_t TicksPerBar(const TimeSig& timeSig);

// The tick of a time in a bar: (time - barStart) x ticksPerBar / barLength + 0.5, truncated towards zero
// (so -0.7 ticks give 0 and -1.7 give -1). 0 for a bar length of 0 or less.
int32_t TimeToTick(uint32_t ticksPerBar, float time, float barStart, float barLength);

// The time of a tick counted from the start of bar `firstBar` of the current track. Without bar lines the
// bar starts at the track start and lasts 2 s; with exactly one bar line every bar is bar 0; with more,
// a bar past the last one lies that many last-bar lengths after the last bar's start. A ticksPerBar of
// 0 gives the start of bar `firstBar`.
float TickToTime(uint32_t tick, uint32_t ticksPerBar, uint32_t firstBar);

// A bar cursor of the current track: the bar, where it starts and how long it is (seconds).
struct BarCursor {
    uint32_t bar;
    float barStart;
    float barLength;
};

// Moves each given cursor (either may be null) forward until its bar holds the notation start (start
// cursor) or notation end (end cursor) of note noteIndex of the current track: a cursor at or past the
// bar count goes back to the last bar; past the last line bars continue with the last bar's length
// (2 s without bar lines). When that length is 0 or less the cursor stays on the last bar.
void AdvanceBarCursor(uint32_t noteIndex, BarCursor* start, BarCursor* end);

// Per staff (at most 2) and voice (0 to 3) of the current track: both cursors go to `bar`, starting
// at the bar's start (the track start without bar lines). Staves beyond the track's staff count are
// left alone.
void ResetVoiceCursors(BarCursor starts[2][4], BarCursor ends[2][4], uint32_t bar);

// Sets the notation end of the chord head at `position` of the set to `time`, and that of every later
// note of the set whose chord link names the head, up to the first other note that starts more than
// 0.001 s after the head.
void SetChordNotationEnd(const NotesByStart& set, NotesByStart::const_iterator position, float time);

// For each visible note of the current track: a notation start before the track start becomes the
// track start; a note starting before the last bar line is lengthened to a 32nd of its bar at least.
void ExtendShortNotes();

// The halving levels of a beat of `ticksPerBeat` ticks under the current track's signature: 0 for fewer
// than 4 ticks (6 in compound metre); else with n = ticks / 4 (/ 6), 1 for n below 2, else 1 + the
// smallest k with 2^k >= n.
uint32_t SubdivisionLevels(uint32_t ticksPerBeat);

// Notation times from ticks for each visible note of the current track that is no tuplet note: a note
// without tick takes its placement times; otherwise its notation start is placed from its tick
// (bar lines are appended up to 3072 for a tick past them; a tick still past them gives the placement
// times and voice 4), and an end tick that is not after the tick is placed one tick after it (a later
// end tick keeps the notation end). endTicks holds one u32 per note (kNoNotationTick: the note's tick)
// and moves with the notes, which end in notation-start order. Nothing for a signature without ticks.
void TicksToNotationTimes(uint32_t* endTicks);

// Seconds per tick in the bar that holds time t (t no later than the notation end of the last note):
// the first bar whose line is at or after t, at most the last bar. 0 without bar lines or ticks.
double SecondsPerTickAt(double t);
