// The effect entries of a note group chain (see group_effects.h).
#include "render/effects/group_effects.h"

#include "document/notes/note_group_tree.h"
#include "document/tracks/track_table.h"

void NoteGroupCollectEffects(int32_t track, uint32_t groupId, EffectEntry* out, uint16_t* count, bool copy,
                             NoteGroupNode* group) {
    if (count == nullptr || (copy && out == nullptr)) return;
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    NoteGroupNode* node = group != nullptr ? group : NoteGroupFind(record, groupId);
    // A group and its enclosing groups; a damaged tree whose parents run in a circle ends here too.
    for (uint32_t level = 0; node != nullptr && level <= kGroupMaxDepth; ++level) {
        if (!copy) {
            *count = static_cast<uint16_t>(*count + node->effectCount);
        } else if (node->effects != nullptr) {
            for (uint32_t e = 0; e < node->effectCount; ++e) {
                EffectEntry& entry = node->effects[e];
                entry.start = node->placementStart;
                entry.end = node->placementEnd;
                out[*count] = entry;
                ++*count;
            }
        }
        if (node->parentId == 0 || !NoteGroupResolveParent(record, node)) return;
        node = node->parent;
    }
}
