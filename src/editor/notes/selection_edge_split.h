// Cutting a note set at two time edges with one undo step of the cut notes: the notes of the set that
// straddle the start (and the end, when it lies more than 1 ms later) are cut there, the new parts
// joining the set; and cutting every note of the current track at one time the same way. Relies on document/notes/note_splitting.h and storage/undo_change_set.h. Main thread;
// takes the edit lock itself.
#pragma once

#include <cstdint>

struct NoteSet;

// Cuts the set's notes (null = the selection) at start, then, when start + 0.001 < end, at end; each
// note is cut where it spans the time by more than its frame step less 1 ms on both sides, its later
// part going to the end of the list and into the set. One undo step holds the notes to be cut (none
// when nothing is cut). With dropOutside the notes and parts lying outside [start, end] leave the set
// (they stay in the track). Then the harmonic editor is refreshed, every note image dropped and
// ChordTrackDirty raised. Returns 0 for an invalid track or an empty set, else 1.
uint32_t SplitNotesAtSelectionEdges(NoteSet* set, bool dropOutside, float start, float end);

// Cuts every note of the current track that spans the placement time t as DLSplitNotesAtTime does (the
// new parts join the set, or the selection, that holds the note): a counting pass, then one undo step
// holding the notes to be cut, then the cutting pass; nothing (no undo step) when no note spans t. The
// notes are sorted afterwards. flags: none yet (callers pass 0). Returns the number of cut notes.
uint32_t NotesCutAtTime(float t, NoteSet* set, uint32_t flags);
