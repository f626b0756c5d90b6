// Refreshing the note groups of a track (see note_groups_refresh.h). Main thread.
#include "document/notes/note_groups_refresh.h"

#include "document/notes/note_group_display.h"
#include "document/notes/note_group_tree.h"
#include "document/tracks/track_table.h"

void NoteGroupsRefresh(int32_t track, bool recompute) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
        // An enclosing group's box spans its nested groups, so a change inside one reaches its
        // ancestors too. A parent of several hovered or selected groups is marked repeatedly,
        // which is harmless.
        if ((node->flags & (kGroupHovered | kGroupSelected)) != 0) NoteGroupMarkChangedUp(record, node);
    }
    if (recompute) NoteGroupsRecompute(track);
}
