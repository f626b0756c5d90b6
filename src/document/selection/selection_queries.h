// Whether a note counts as selected: by the selection's index list, or, in time-range mode, by the
// selected time range on the marked tracks; and a count of the notes left out of joining. Relies on
// document/notes/note_set.h, document/selection/selection.h, document/tracks/track_table.h and document/notes/note_visibility.h.
// Main thread; reads only.
#pragma once

#include <cstdint>

struct DLNotePart;

// Whether note `note` (part `part`) of the track (-1 = current) counts as selected. Negative note or
// part indexes give false. Without SelectionByTimeRange: only notes of the current track, by
// NoteSetContains on the selection going forward from *searchPosition when given. With it: never when
// the selected range is empty (start = end); when any track is marked the note's track must be marked
// too; then the note counts when its placement start lies in [start - 0.0001, end).
bool NoteSelectedOrInRange(int32_t track, int32_t note, int32_t part, uint32_t* searchPosition);

// NoteSelectedOrInRange with part 0; false for a negative note index.
bool NoteIsSelectedInTrack(int32_t track, int32_t note, uint32_t* searchPosition);

// Locates the note and part of a part record in list 0 of the track (-1 = current), then
// NoteSelectedOrInRange; false for a null address or a record of no note.
bool NotePartIsSelected(int32_t track, const DLNotePart* part, uint32_t* searchPosition);

// NoteSelectedOrInRange on the current track.
bool NotePartIsSelectedCurrent(int32_t note, int32_t part, uint32_t* searchPosition);

// NoteSelectedOrInRange on the current track with part 0.
bool NoteIsSelected(int32_t note, uint32_t* searchPosition);

// True when, among the visible notes of the track (-1 = current) that are not on locked layers, more
// have a body flagged kNoteDataNoJoin than not (notes without a body count as not). False for a bad
// track.
bool TrackMostlyBodyFlag0800(int32_t track);
