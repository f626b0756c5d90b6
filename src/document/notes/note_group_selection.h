// Selecting and deselecting notes through their note groups: adding a note's group to a note set,
// deselecting a note's group, all through the track's note group tree. Relies on
// document/notes/note_group_tree.h, document/notes/note_set.h, document/tracks/track_table.h, document/notes/note_visibility.h
// and document/notes/note_layer_lock.h.
// Main thread, inside the callers' edit brackets.
#pragma once

#include <cstdint>

struct NoteSet;

// Adds the notes of the note's group (recursively; its outermost group with outermost) to the set,
// marking that group selected, or the note alone when it has no group. A percussion note whose own
// group is boxed but not an unpitched box is added alone too. A note is skipped when already selected: by its selection mark
// with alreadySelectedTest, else by a search of the set from its end; and, unless skipLockTest, when
// on a locked layer. A full set grows by 16 slots (a failed growth stops). Each added note gets its
// selection mark, and earliest / latest (either may be null) take the earliest placement start and the
// latest placement end. track: -1 = current. False when nothing was added.
bool NoteGroupMembers(uint32_t note, float* earliest, float* latest, int32_t track, NoteSet* set,
                      uint32_t alreadySelectedTest, uint32_t skipLockTest, uint32_t outermost);

// When the note has a group, deselects that group (the outermost enclosing group with outermost):
// its selected mark and its nested groups' are cleared and its notes leave the selection. The
// selection holds the current track's notes, so a note of another track changes nothing.
// track: -1 = current.
void NoteGroupDeselectForNote(uint32_t note, int32_t track, bool outermost);
