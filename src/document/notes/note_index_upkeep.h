// Keeping stored note indexes valid: the per-set operations that shift, swap and renumber the note
// indexes of one note set, and the whole-model operations that bring every stored index along after
// notes are inserted, removed, swapped or reordered (the current and second note, every set of the
// chain from the selection on, the playing preview copy, the track's note groups and the live script
// objects). Relies on document/notes/note_set.h, document/selection/selection.h, document/notes/note_group_tree.h and
// document/script_index_notices.h. Main thread under the caller's edit lock; SelectionMutex is
// taken here around the playing preview copy.
#pragma once

#include <cstdint>

struct NoteSet;

// Entries equal to kNoteSetCompactMark (document/notes/note_set.h), which wait for compaction, are never
// changed by the three set operations below.

// Shifts the set's indexes after notes were inserted or removed, when the set's target track is
// `track`. delta >= 0: entries >= position grow by delta. delta < 0 (the notes in
// [position + delta, position) were removed): entries in that span are dropped (later entries move
// to the front, the count falls), entries >= position shrink by -delta, earlier entries stay.
// Returns the set's target track (-1 for a null set); changes nothing for a set of another track.
int32_t NoteSetShiftIndexes(NoteSet* set, uint32_t track, int32_t position, int32_t delta);

// Every entry equal to a becomes b and every entry equal to b becomes a, when the set's target track
// is `track`. Returns the set's target track (-1 for a null set).
int32_t NoteSetSwapIndexes(NoteSet* set, uint32_t track, uint32_t a, uint32_t b);

// Every entry i becomes table[i], when the set's target track is `track`. table holds tableCount
// entries (one per note of the track); entries at or past tableCount, and removal marks, stay as
// they are. Returns the set's target track (-1 for a null set).
int32_t NoteSetApplyIndexMap(NoteSet* set, uint32_t track, const uint32_t* table, uint32_t tableCount);

// After notes were inserted (delta > 0, at position from) or removed (delta < 0, the notes at
// from + delta .. from - 1) in list 0 of the track (-1 = current): shifts the current and second note
// indexes (current track only; one left at or past the new note count becomes -1), the track's note
// groups, the live script objects (unless fepping), every set of the chain and the playing preview
// copy (under SelectionMutex), and sets SelectionChanged. Nothing for an invalid track.
// Callers that insert notes call it themselves; DLDeleteNote calls it for removals. The note count
// may still be the old one when it is called.
void NoteIndexesShift(int32_t track, uint32_t from, int32_t delta);

// After list 0 of the track (-1 = current) was reordered over the span [first, end): the note now at
// position k came from position perm[k - first] + first. first and end both -1: the whole list, the
// note at k came from perm[k]. Maps the current and second note indexes (current track only), every
// set of the chain, the playing preview copy (under SelectionMutex), the track's note groups and the
// live script objects (unless fepping) through the old-to-new table. Nothing for an invalid track,
// a span outside the list or a failed allocation of the table.
void NoteIndexesRemap(int32_t track, const uint32_t* perm, int32_t first, int32_t end);

// Notes a and b of the track (-1 = current) traded places: a becomes b and b becomes a in the current
// and second note index (current track only), the track's note groups, every set of the chain, the
// playing preview copy (under SelectionMutex) and, unless fepping, the live script objects.
void NoteSwapIndexes(int32_t track, uint32_t a, uint32_t b);
