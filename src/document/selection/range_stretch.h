// Stretching a block of notes in time: moving the end or the start of a note set's range and rescaling the
// notes (and, with move-bars, the bar lines) inside it, for a note set, a time range and a bar range; and
// stretching one note's body in time. A note whose body shifts its harmonics or carries a "Fit To Bars"
// effect only moves. Relies on document/timing/time_shifting.h, document/timing/bar_ranges.h, document/notes/note_set.h,
// document/notes/note_set_collect.h, document/notes/note_splitting.h, document/notes/note_data.h, document/notes/body_from_summary.h
// (re-linking phases), document/tracks/track_extent.h and document/selection/range_edit_hooks.h (undo log, time effects,
// effect services). Main thread; the callers hold the edit lock (each operation that changes notes asserts
// it) and this code takes no lock of its own.
#pragma once

#include <cstdint>

struct DLNote;
struct DLNoteData;

// The effect type whose notes keep their length in a stretch ("Fit To Bars").
constexpr uint32_t kEffectTypeFitToBars = 32;

// Moves the end of the set's range to newEnd (at least one frame less 0.001 s after its start) and
// rescales its notes from the start: with split the notes are cut at the range's edges first; with
// moveBars the time after the block is opened before (longer) or closed after (shorter) the rescale,
// and the bar lines inside are rescaled too. Each note is logged for undo; a stretched note's body is
// stretched (NoteStretchByEffects) and its phases re-linked (wholeList and follow go to the re-link).
// Returns 1 (also when nothing changes), 0 when the set or its track does not exist.
uint32_t NoteSetStretch(uint32_t setId, bool moveBars, bool wholeList, bool follow, bool split, float newEnd);

// Moves the start of the set's range to newStart (not below 0, at least one frame before the end) and
// rescales its notes towards the end; with moveBars the start never passes the bar line before the
// block and the start time and bar lines inside are rescaled; no time is opened or closed. Returns as
// NoteSetStretch.
uint32_t NoteSetStretchStart(uint32_t setId, bool moveBars, bool split, float newStart);

// NoteSetStretch (set, moveBars, whole list, no follow, split) to start + max(duration, one frame less
// 0.001 s).
uint32_t NoteSetStretchDuration(uint32_t setId, bool moveBars, float duration);

// The time-range forms: the notes of the range (hidden ones too) are collected into a temporary set and
// stretched with move-bars and split. Return as NoteSetStretch.
uint32_t TimeRangeStretchStart(uint32_t setId, float newStart);
uint32_t TimeRangeStretchEnd(uint32_t setId, float newEnd);
uint32_t TimeRangeStretchDuration(uint32_t setId, float duration);

// The bar-range forms over bars first..last of the track (-1 = current); 0 when the bars cannot be
// measured.
uint32_t BarRangeStretchStart(int32_t track, uint32_t first, uint32_t last, float newStart);
uint32_t BarRangeStretchEnd(int32_t track, uint32_t first, uint32_t last, float newEnd);
uint32_t BarRangeStretchDuration(int32_t track, uint32_t first, uint32_t last, bool split, float duration);

// Stretches the note's body (the note's own) in time by ratio: a sampled sound body (flag 0x800) is
// resized to the note's length instead, with that result; otherwise the body's time step and the point
// times of its effect envelopes are scaled, result 0 (the caller then re-links the phases). flag is
// not looked at. 1 for a track (-1 = current) that is not valid or a null note or body.
int32_t NoteStretchByEffects(DLNote* note, DLNoteData* body, uint32_t flag, int32_t track, float ratio);
