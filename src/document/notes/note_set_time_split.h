// Splitting the notes of a note set at one time and keeping one side in the set: the editor's split command
// calls it at the selection's start (keeping the part after) and end (keeping the part before), first
// counting, then gathering one undo step, then for real. Split-off members of note groups move into copies
// of their groups. Relies on document/notes/note_set.h, document/selection/saved_selection.h (the track's selection),
// document/notes/note_splitting.h (DLSplitNote), document/notes/note_group_tree.h, document/notes/note_sorting.h and
// document/selection/range_edit_hooks.h (the undo change set). Main thread; the callers hold the edit lock (each
// operation that changes notes asserts it) and this code takes no lock of its own.
#pragma once

#include <cstdint>

struct NoteSet;
struct UndoChangeSet;

// Splits each note of the set that spans t by more than a frame less 0.001 s on each side. With
// keepBefore the parts before t stay in the set, else the parts after. dropFromSet: the notes on the
// other side leave the set (they leave the track's selection whenever it holds them). A dry run
// (counter or changeSet given) changes nothing: the notes that would be split are counted into
// *counter and added to the change set. After a real run the set and the selection are compacted, the
// moved group members leave their old groups (flags 0x280 set on them), with dropFromSet the groups on
// the dropped side are dissolved, and the track's notes are sorted. Returns 1 (also for t < 0, which
// does nothing), 0 when the set or its track does not exist.
uint32_t NoteSetSplitAtTime(NoteSet* set, bool keepBefore, bool dropFromSet, int32_t* counter,
                            UndoChangeSet* changeSet, float t);
