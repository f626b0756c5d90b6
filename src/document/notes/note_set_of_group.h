// Note sets made from one note or from one note group's direct members, for code that walks the notes
// of a group (the sample playback of sounds). The sets are unlinked: their maker frees them with
// NoteSetFree. Relies on document/notes/note_set.h and document/notes/note_group_tree.h. Takes no lock; callers
// hold the edit lock or a render lock that keeps the track's notes and groups in place.
#pragma once

#include <cstdint>

struct NoteGroupNode;
struct NoteSet;

// A new unlinked set of the group's direct members in member order (references to nested groups and
// removed slots are skipped) on the track, with the group's script time range. Null for a bad track,
// a null group or when memory fails.
NoteSet* NoteSetFromGroup(int32_t track, const NoteGroupNode* group);

// A new unlinked set holding note `note` of list 0 of the track alone, with that note's placement
// range. Null for a bad track, a note index beyond the list or when memory fails.
NoteSet* NoteSetSingle(int32_t track, uint32_t note);
