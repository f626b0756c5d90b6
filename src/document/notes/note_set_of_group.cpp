// Note sets of one note or one group (see note_set_of_group.h).
#include "document/notes/note_set_of_group.h"

#include "document/notes/note_group_tree.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"

// Builds small unlinked sets that the caller must free, filling the index array directly instead
// of going through NoteSetAddNote, so its visibility, lock and duplicate checks do not apply.
// Group sets take their time range from the group, single-note sets from the note's placement.
NoteSet* NoteSetFromGroup(int32_t track, const NoteGroupNode* group) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || group == nullptr) return nullptr;
    const uint32_t capacity = group->memberCount == 0 ? 1 : group->memberCount;
    NoteSet* set = NoteSetCreate(static_cast<int16_t>(track), capacity, false);
    if (set == nullptr) return nullptr;
    for (uint32_t m = 0; m < group->memberCount && group->members != nullptr; ++m) {
        const uint32_t member = group->members[m];
        if ((member & kGroupMemberIsGroup) != 0 || member == kGroupMemberRemoved) continue;
        set->indexes[set->count++] = member;
    }
    set->start = group->scriptStart;
    set->end = group->scriptEnd;
    return set;
}

NoteSet* NoteSetSingle(int32_t track, uint32_t note) {
    const DLTrack* record = DLTrackRecord(track);
    // The index is checked before the note list is read below.
    if (record == nullptr || note >= record->noteLists[0].count) return nullptr;
    NoteSet* set = NoteSetCreate(static_cast<int16_t>(track), 1, false);
    if (set == nullptr) return nullptr;
    // Capacity 1 guarantees this slot, so no growth check is needed.
    set->indexes[0] = note;
    set->count = 1;
    set->start = record->noteLists[0].notes[note].placementStart;
    set->end = record->noteLists[0].notes[note].placementEnd;
    return set;
}
