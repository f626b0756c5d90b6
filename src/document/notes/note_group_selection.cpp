// Selecting notes through their groups (see note_group_selection.h). The group walks themselves are the
// note group tree's; this file picks the group a note stands for and handles ungrouped notes.
#include "document/notes/note_group_selection.h"

#include <cstdint>
#include <limits>

#include "document/notes/note_group_tree.h"
#include "document/notes/note_layer_lock.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"

namespace {

// Slots a set gains when a group selection fills it.
constexpr uint32_t kGroupSelectionGrowth = 16;

// Group flag of a box holding no pitched note (set when the group display recomputes its box).
constexpr uint16_t kGroupUnpitchedBox = 0x0040;

// Adds an ungrouped note (or one selected on its own) to the set; see NoteGroupMembers.
bool AddNoteAlone(uint32_t note, DLNote& target, float* earliest, float* latest, int32_t track, NoteSet* set,
                  uint32_t alreadySelectedTest, uint32_t skipLockTest) {
    if (alreadySelectedTest != 0) {
        if ((target.flags & kNoteSelectedMark) != 0) return false;
    } else {
        for (uint32_t i = set->count; i-- > 0;) {
            if (set->indexes[i] == note) return false;
        }
    }
    if (skipLockTest == 0 && NoteIsOnLockedLayer(&target, track, 0)) return false;
    if (set->count >= set->capacity) {
        const uint64_t grown = static_cast<uint64_t>(set->capacity) + kGroupSelectionGrowth;
        if (grown > std::numeric_limits<uint32_t>::max()) return false;
        if (!NoteSetGrow(set, static_cast<uint32_t>(grown))) return false;
    }
    set->indexes[set->count++] = note;
    target.flags |= kNoteSelectedMark;
    if (earliest != nullptr && (latest == nullptr || *latest < 0.0f || target.placementStart < *earliest)) {
        *earliest = target.placementStart;
    }
    if (latest != nullptr && target.placementEnd > *latest) *latest = target.placementEnd;
    return true;
}

// The note of list 0 of the track record, or null for a bad index.
DLNote* NoteOf(DLTrack* record, uint32_t note) {
    if (record == nullptr) return nullptr;
    DLNoteList& list = record->noteLists[0];
    if (list.notes == nullptr || note >= list.count) return nullptr;
    return &list.notes[note];
}

// The group a note stands for: its own, or the outermost enclosing one with outermost; null when the
// note has no (existing) group.
NoteGroupNode* GroupOfNote(DLTrack* record, DLNote* note, bool outermost) {
    if (!DLNoteResolveGroup(record, note)) return nullptr;
    NoteGroupNode* group = note->groupNode;
    if (!outermost) return group;
    NoteGroupNode* root = NoteGroupDepth(record, group->id, nullptr);
    return root != nullptr ? root : group;
}

}  // namespace

bool NoteGroupMembers(uint32_t note, float* earliest, float* latest, int32_t track, NoteSet* set,
                      uint32_t alreadySelectedTest, uint32_t skipLockTest, uint32_t outermost) {
    DLTrack* record = DLTrackRecord(track);
    DLNote* target = NoteOf(record, note);
    if (target == nullptr || set == nullptr) return false;
    if (!DLNoteResolveGroup(record, target)) {
        return AddNoteAlone(note, *target, earliest, latest, track, set, alreadySelectedTest, skipLockTest);
    }
    // A drum note inside a pitched box is picked on its own: the box stands for the pitched notes.
    const uint16_t ownFlags = target->groupNode->flags;
    if (DLNoteIsPercussion(target) && (ownFlags & kGroupBoxed) != 0 && (ownFlags & kGroupUnpitchedBox) == 0) {
        return AddNoteAlone(note, *target, earliest, latest, track, set, alreadySelectedTest, skipLockTest);
    }
    NoteGroupNode* group = GroupOfNote(record, target, outermost != 0);
    const uint32_t before = set->count;
    NoteGroupSelectMembers(track, group, earliest, latest, set, alreadySelectedTest, skipLockTest);
    return set->count > before;
}

void NoteGroupDeselectForNote(uint32_t note, int32_t track, bool outermost) {
    DLTrack* record = DLTrackRecord(track);
    // The selection lists the current track's notes: another track's group has nothing in it to take out.
    if (record == nullptr || record != DLTrackRecord(-1)) return;
    DLNote* target = NoteOf(record, note);
    if (target == nullptr) return;
    NoteGroupNode* group = GroupOfNote(record, target, outermost);
    if (group != nullptr) NoteGroupDeselect(record, group);
}
