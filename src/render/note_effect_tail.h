// How long a note keeps sounding after its placement end because of its Reverb and Delay effects, the
// mixer's measure of when a note's sound ends, the length of the bar a note sits in, and the time extent
// of a set of notes with the tails of those that end its range. Relies on
// render/effects/effect_gathering.h, render/effects/render_time_hooks.h and render/bar_tables.h.
// Reads only; the playback thread, export chunk tasks and the main thread, under the caller's lock.
#pragma once

#include <cstdint>

struct DLNote;
struct EffectEntry;
struct NoteSet;

// The length (seconds) of the bar that holds the note's placement middle on the track (-1 = current).
float DLNoteBarDuration(const DLNote* note, int32_t track);

// The reverb tail plus the delay tail (seconds) of the note: the track-level entries acting on it and
// then its body's own entries each raise the two tails (both starting at 0) to at least their own.
// 0 for a null note or a note without a body.
float DLNoteEffectTail(const DLNote* note, int32_t track);

// The echo tail (seconds) that v voices of one Reverb or Delay entry add after the note's end.
// It is the entry's whole tail (DLEffectTails at the note's bar), whatever the voice count.
float EffectVoiceTail(const DLNote* note, const EffectEntry* entry, uint32_t voices, int32_t track = -1);

// The extent of the set (null = the selection): -1 and -1 for an empty set; otherwise the smallest
// placement start and the largest placement end of its notes. With tails, the notes ending within
// 0.001 s of the set's range end count with their effect tail toward a tail end. With a set range end
// of 0 or more, the start is at least the range's start and the end the larger of the tail end and the
// smaller of the end and the range's end.
void SelectionTimeBounds(float* start, float* end, bool tails, const NoteSet* set);
