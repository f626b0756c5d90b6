// Change-set builders that take their notes from a note set: the selection (with the notes it
// overlaps), a note set's split at its time range, and the notes a range's edges cut. Relies on
// document/notes/note_set.h, document/notes/note_set_collect.h, document/notes/note_splitting.h and
// storage/undo_change_set.h. Main thread under the caller's edit lock.
#pragma once

#include <cstdint>

struct NoteSet;
struct UndoChangeSet;

// On the current track, checked against the entries present at entry: adds each note of noteSet (null
// = the selection); with flags bit 0 only notes whose group id is 0. With withOverlaps, for a
// non-percussion note it also adds every non-percussion note of the track that is not in the set and
// overlaps it (its end after the note's start and its start before the note's end, in the notes' own
// start and end times), scanning in list order and stopping at the first note that starts at or after
// the note's end.
void UndoChangeSetAddSelection(UndoChangeSet* set, bool withOverlaps, NoteSet* noteSet, uint32_t flags);

// UndoChangeSetAddSelection on a freshly initialised set for the current track. When the note set is
// empty but has a time range (end >= 0 and end > start), the notes in that range are collected first
// into a temporary set (nothing is added when that fails) that is removed afterwards.
void UndoChangeSetFromSelection(UndoChangeSet* set, bool withOverlaps, NoteSet* noteSet, uint32_t flags);

// Initialises the set for the note set's track and adds the notes that splitting the note set at its
// time range would touch (nothing in the model changes).
void UndoChangeSetFromNoteSet(UndoChangeSet* set, NoteSet* noteSet);

// Adds each note of noteSet (null = the selection) that one of the set's range edges cuts: with
// step = the note's seconds per frame and tol = step - 0.001, an edge t (on the note's frame grid
// a + step x trunc((t - a) / step + 0.5) with onFrameGrid, a = the placement start) cuts the note when
// a < t - tol and b > t + tol (b = the placement end). Nothing for an empty set or a negative range end.
void UndoChangeSetAddRangeEdges(UndoChangeSet* set, bool onFrameGrid, NoteSet* noteSet);

// UndoChangeSetAddRangeEdges on a freshly initialised set for the note set's track.
void UndoChangeSetFromRangeEdges(UndoChangeSet* set, bool onFrameGrid, NoteSet* noteSet);
