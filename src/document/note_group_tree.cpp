// The note group tree of a track (see note_group_tree.h).
#include "document/note_group_tree.h"

NoteGroupNode* NoteGroupFind(DLTrack* track, uint32_t groupId) {
    (void)track;
    (void)groupId;
    return nullptr;
}
