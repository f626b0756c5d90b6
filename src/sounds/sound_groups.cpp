// Cleaning a sound track's note groups (see sound_groups.h).
#include "sounds/sound_groups.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "document/feps/fep_cuts.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "storage/fep_list.h"
#include "storage/fep_list_lookup.h"

namespace {

// A body counts as unpitched when either of the two bits is set, since the test compares the
// masked flags with zero.
constexpr int16_t kUnpitchedBits = static_cast<int16_t>(0x8080);

// Gives null for an index outside the list or outside the entry's cuts, so callers test one
// pointer instead of two ranges. The sign of fep is tested before the cast to unsigned.
const FepCutEntry* CutOf(int32_t fep, int32_t cut) {
    if (fep < 0 || static_cast<uint32_t>(fep) >= FepListCount) return nullptr;
    const FepListEntry& entry = FepListEntries[fep];
    if (cut < 0 || cut >= entry.cutCount || entry.cuts == nullptr) return nullptr;
    return &entry.cuts[cut];
}

const DLNote* MemberNote(const DLTrack& record, uint32_t member) {
    return member < record.noteLists[0].count ? &record.noteLists[0].notes[member] : nullptr;
}

// A member without a note or without a body counts as not pitched, so it is never chosen as the
// front of the group.
bool IsPitchedMember(const DLTrack& record, uint32_t member) {
    const DLNote* note = MemberNote(record, member);
    return note != nullptr && note->part.body != nullptr && (note->part.body->flags & kUnpitchedBits) == 0;
}

// A member outside note list 0 gets strength 0 and so can't move ahead of another member in the
// sort.
uint32_t Strength(const DLTrack& record, uint32_t member) {
    const DLNote* note = MemberNote(record, member);
    return note != nullptr ? note->part.volume : 0;
}

bool NormaliseGroup(const DLTrack& record, NoteGroupNode* group) {
    bool changed = false;
    uint32_t kept = 0;
    // Compacts in place: kept never passes m, so no unread member is overwritten. {7, 0x80000002,
    // 4} becomes {7, 4} with kept 2.
    for (uint32_t m = 0; m < group->memberCount; ++m) {
        if (static_cast<int32_t>(group->members[m]) < 0) {
            changed = true;
            continue;
        }
        group->members[kept++] = group->members[m];
    }
    group->memberCount = kept;
    if (kept <= 1) return changed;

    // first ends equal to kept when no member is pitched; the whole group is then sorted from
    // index 0.
    uint32_t first = 0;
    while (first < kept && !IsPitchedMember(record, group->members[first])) ++first;
    uint32_t sortFrom = 0;
    if (first < kept) {
        if (first != 0) {
            // The head is saved first because the shift overwrites its slot. With first = 2, {a,
            // b, P, c} becomes {P, a, b, c}, the others keeping their order. The ranges overlap,
            // hence memmove.
            const uint32_t head = group->members[first];
            std::memmove(&group->members[1], &group->members[0], sizeof(uint32_t) * first);
            group->members[0] = head;
            changed = true;
        }
        // The pitched front stays out of the sort, so it keeps its place even when a later member
        // is stronger.
        sortFrom = 1;
    }
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (uint32_t m = sortFrom; m + 1 < kept; ++m) {
            // The strict comparison leaves equal strengths in their order, which lets the passes
            // end and reports no change for a group already in order. Behind the front, strengths
            // 2, 9, 4 become 9, 4, 2 in one pass; a second pass finds nothing to swap.
            if (Strength(record, group->members[m + 1]) > Strength(record, group->members[m])) {
                std::swap(group->members[m], group->members[m + 1]);
                swapped = true;
                changed = true;
            }
        }
    }
    return changed;
}

}  // namespace

bool DLNormaliseSoundGroups(int32_t fep, int32_t cut) {
    const FepCutEntry* record = CutOf(fep, cut);
    if (record == nullptr) return false;
    DLTrack* track = DLTrackRecord(record->track);
    if (record->track < 0 || track == nullptr) return false;
    bool changed = false;
    for (NoteGroupNode* group = track->groupHead; group != nullptr; group = group->next) {
        if (group->members == nullptr || !NormaliseGroup(*track, group)) continue;
        changed = true;
        // The group as a sound is measured again at its next use (render tasks read the cache).
        std::atomic_ref<float>(group->soundLoudness).store(0.0f, std::memory_order_relaxed);
        std::atomic_ref<float>(group->soundReferenceFrequency).store(0.0f, std::memory_order_relaxed);
    }
    return changed;
}

bool DLNormaliseSoundGroupsLoaded(int32_t fep, int32_t cut) {
    const FepCutEntry* record = CutOf(fep, cut);
    if (record == nullptr) return false;
    // The start value marks "no track": if the call leaves it in place, the test below rejects it
    // just like a negative index.
    int32_t track = 0x7fffffff;
    FepIdToTrack(record->fepId, &track, 0);
    if (track == 0x7fffffff || track < 0) return false;
    // The cut is looked up again from its indexes, because loading may have moved the FepList and
    // record must not be used after it.
    return DLNormaliseSoundGroups(fep, cut);
}
