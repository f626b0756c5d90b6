// Bar lines of a track: the lookup of a track that has bar lines, reading and writing single bar
// lines, finding the bar that holds a time, and the test whether the bar lines reach past the latest
// notes, with the process-wide BarCache record that test marks. Bar i runs from DLBarStart(i) to
// DLBarLineTime(i): bar 0 from the track's start time to bar line 0, bar i >= 1 from bar line i-1 to
// bar line i. Times within 0.0001 s count as equal. Relies on document/tracks/track_table.h (bar count, start
// time, the bar-line table) and document/tracks/time_edit_hook.h (DLTimeEditHook). Takes no lock:
// the writers of a track's bar lines work on one track at a time on the main thread.
#pragma once

#include <cstdint>

struct DLTrack;

// The record of a track argument (-1 = current) when it names a valid track with at least one bar line
// (and so its bar-line table), else null. Reads only.
DLTrack* TrackWithBars(int32_t track);

// The process-wide record that DLBarLinesValid marks when it finds the notes covered.
struct BarCache {
    uint32_t covered;  // 1 once the bar lines were found to cover the notes; 0 when made
};

// Stores `time` (seconds, passed through DLTimeEditHook) as bar line n of the track (-1 = current) and
// sets the bar count to n + 1, so bar lines after n are dropped when n is below the old count.
// Returns 1, or 0 with nothing stored when there is no such track, n is 3072 or more (the table's
// size: a loop that appends bars with n = bar count ends when it gets 0) or the bar table cannot be
// made.
uint32_t DLSetBarLine(uint32_t n, int32_t track, float time);

// Stores value as the f64 kept beside bar line n of the track (-1 = current; the table is indexed like
// the bar lines and made on first use). Nothing when there is no such track (a negative index without a
// current track included), n is 3072 or more, or the table cannot be made.
void SetBarValue(uint32_t n, int32_t track, double value);

// Where bar n begins (seconds): the start time for n = 0, else bar line n - 1; the bar count is not
// consulted (callers pass n up to the bar count). 0.0 when there is no such track or n - 1 lies past
// the table.
float DLBarStart(uint32_t n, int32_t track);

// Bar line n (seconds): 0.0 when the track (-1 = current) has no bars, is missing, or n lies past the
// table; the bar count is not otherwise consulted.
float DLBarLineTime(uint32_t n, int32_t track);

// The bar of the current track that holds `time`: the first bar whose line satisfies
// time <= line + 0.0001; the last bar when the time lies beyond every line; 0 without bars or track.
uint32_t DLBarIndexAtTime(float time);

// DLBarIndexAtTime of the sorted start of note noteIndex of the current track; 0 when there is no
// current track or the index is not below the note count.
uint32_t DLNoteBarIndex(uint32_t noteIndex);

// Whether the track's (-1 = current) bar lines cover its notes: 0 without bars or track (the cache is
// left alone); 1 without notes (cache left alone); otherwise 0 when one of the last 32 notes of list 0
// (the latest, the list being sorted by start) has a sorted end more than 0.0001 s past the last bar
// line, else cache->covered = 1 and 1. cache may be null (then nothing is marked).
uint32_t DLBarLinesValid(BarCache* cache, int32_t track);

// The process-wide BarCache, made (covered 0) on the first call. Null only when memory fails.
BarCache* BarCacheInstance();
// Destroys the BarCache when there is one; the next BarCacheInstance makes a fresh one.
void BarCacheDiscard();
