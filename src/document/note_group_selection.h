// Selecting and deselecting notes through their note groups: adding a note's group to a note set,
// deselecting a note's group and clearing the selected mark of a track's groups. Relies on
// document/note_set.h, document/track_table.h and script_api/note_layer_lock.h.
// Main thread, inside the callers' edit brackets.
#pragma once

#include <cstdint>

struct NoteSet;

// Adds the notes of the note's group (recursively; its outermost group with outermost) to the set, or
// the note alone when it has no group. A note is skipped when already selected: by its selection mark
// with alreadySelectedTest, else by a search of the set from its end; and, unless skipLockTest, when
// on a locked layer. A full set grows by 16 slots (a failed growth stops). Each added note gets its
// selection mark, and earliest / latest (either may be null) take the earliest placement start and the
// latest placement end. track: -1 = current. False when nothing was added.
// Interim: every note is added alone, as an ungrouped note; group membership comes with the group tree.
bool NoteGroupMembers(uint32_t note, float* earliest, float* latest, int32_t track, NoteSet* set,
                      uint32_t alreadySelectedTest, uint32_t skipLockTest, uint32_t outermost);

// When the note has a group, deselects that group's notes (the outermost enclosing group with
// outermost). track: -1 = current.
// Interim: groups carry no selected state yet, so there is nothing to deselect; the requests are only
// counted.
void NoteGroupDeselectForNote(uint32_t note, int32_t track, bool outermost);

// Calls of NoteGroupDeselectForNote so far.
extern uint32_t NoteGroupDeselectRequests;

// Clears the selected mark of every group of the track (-1 = current).
// Interim: groups carry no selected mark yet.
void NoteGroupClearSelected(int32_t track);
