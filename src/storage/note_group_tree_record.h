// The note-group tree record of project files: every NoteGroupNode of a track in list order (id,
// members, parent id, effect list, flags, name), ended by an id of 0. The writer writes the newest
// layout; the reader accepts versions 69 to 121 and can replace a track's tree or append to it when a
// file is merged into a track. Relies on document/notes/note_group_tree.h and document/effects/effect_list_record.h.
// The file belongs to the calling thread; the caller holds the edit lock for the track.
#pragma once

#include <cstdint>
#include <cstdio>

struct DLTrack;

// Members a stored group may hold; a larger stored count is taken as a damaged tree and ends the read.
constexpr uint32_t kStoredGroupMemberLimit = 10000000;

// Writes the track's groups and the closing id 0. Returns 1, or 0 when a field could not be written.
int WriteNoteGroupTree(FILE* file, const DLTrack* track);

// Reads a tree of the given version into the track. noteOffset -1 replaces the track's tree (the old
// nodes are freed; the notes keep their group ids); otherwise the nodes are appended after the existing
// ones and noteOffset is added to every note member (group references and removed slots keep their
// value). Stored flags keep kGroupBoxed and kGroupFolded, and kGroupSelected too with restoring. A
// group's effect list that is refused is left empty. The tree reader has no failure result; a damaged
// member count (past the limit, or more members than the rest of the file holds) ends the read.
void ReadNoteGroupTree(FILE* file, DLTrack* track, int32_t noteOffset, int32_t version, uint32_t restoring);
