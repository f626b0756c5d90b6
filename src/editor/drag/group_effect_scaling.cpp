// Scaling a group's effect times during a drag (see group_effect_scaling.h). Changes only the effect
// lists of the groups named and their kept copies; main thread, under the caller's edit lock.
#include "editor/drag/group_effect_scaling.h"

#include "document/notes/note_group_tree.h"
#include "document/tracks/track_table.h"
#include "document/effects/effect_envelope.h"
#include "document/effects/effect_list.h"
#include "render/effects/effect_list_merge.h"

namespace {

// The group id a member value names, or 0 for a note member or a removed slot.
uint32_t NestedGroupId(uint32_t member) {
    if ((member & kGroupMemberIsGroup) == 0) return 0;
    return member & ~kGroupMemberIsGroup;
}

// Keeps an unscaled copy of the group's list unless one is kept already. Returns whether a copy is
// there to scale from; a copy cut short by a failed allocation is dropped, so a later call never
// takes a list of another shape for the unscaled one.
bool KeepUnscaledCopy(NoteGroupNode* node) {
    if (node->savedEffectCount != 0) return true;
    if (node->effects == nullptr || node->effectCount == 0) return false;
    const bool copied = DLEffectListMerge(node->effects, node->effectCount, &node->savedEffects, nullptr,
                                          &node->savedEffectCount, &node->savedEffectCapacity, kEffectMergeAppend,
                                          false, -1.0f, -1.0f);
    if (!copied || node->savedEffectCount != node->effectCount) {
        EffectListFree(&node->savedEffects, nullptr, &node->savedEffectCount, &node->savedEffectCapacity);
        return false;
    }
    return true;
}

// depth counts the groups walked through to reach groupId; a walk that goes deeper than nesting
// allows can only come from a tree whose members lead back in a circle.
void ScaleGroup(DLTrack* record, uint32_t groupId, float ratio, uint32_t depth) {
    if (depth > kGroupMaxDepth) return;
    NoteGroupNode* node = NoteGroupFind(record, groupId);
    if (node == nullptr) return;
    if (KeepUnscaledCopy(node)) {
        DLEffectListCopyTimes(node->effects, node->effectCount, node->savedEffects, node->savedEffectCount);
        DLEffectListScaleTimes(node->effects, node->effectCount, ratio);
    }
    for (uint32_t k = 0; k < node->memberCount; ++k) {
        const uint32_t nested = NestedGroupId(node->members[k]);
        if (nested != 0) ScaleGroup(record, nested, ratio, depth + 1);
    }
}

void DropCopies(DLTrack* record, uint32_t groupId, uint32_t depth) {
    if (depth > kGroupMaxDepth) return;
    NoteGroupNode* node = NoteGroupFind(record, groupId);
    if (node == nullptr) return;
    EffectListFree(&node->savedEffects, nullptr, &node->savedEffectCount, &node->savedEffectCapacity);
    for (uint32_t k = 0; k < node->memberCount; ++k) {
        const uint32_t nested = NestedGroupId(node->members[k]);
        if (nested != 0) DropCopies(record, nested, depth + 1);
    }
}

}  // namespace

void NoteGroupScaleEffects(uint32_t groupId, float ratio) {
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return;
    ScaleGroup(record, groupId, ratio, 0);
}

void NoteGroupDropEffectCopies(uint32_t groupId) {
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return;
    DropCopies(record, groupId, 0);
}
