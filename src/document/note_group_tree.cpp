// The note group tree of a track (see note_group_tree.h).
#include "document/note_group_tree.h"

#include <cstdlib>

#include "document/track_table.h"

NoteGroupNode* NoteGroupFind(DLTrack* track, uint32_t groupId) {
    (void)track;
    (void)groupId;
    return nullptr;
}

namespace {

// Whether a member entry names a note (not a nested group, an empty slot or a removal mark).
bool MemberIsNote(uint32_t member) {
    // The removal mark has its top bit clear, so the group test alone would let it through as a
    // note index.
    return (member & kGroupMemberIsGroup) == 0 && member != kGroupMemberRemoved;
}

// The first group of a valid track, or null.
NoteGroupNode* FirstGroup(uint32_t track) {
    if (track >= DLNumTracks) return nullptr;
    return DLTracks[track].groupHead;
}

}  // namespace

void NoteGroupsShiftIndexes(uint32_t track, uint32_t from, int32_t delta) {
    // For a removal, from is the first old index after the removed notes. With from 10 and delta
    // -3, removedFirst is 7: members 7 to 9 become removal marks, 10 becomes 7, and 6 stays. With
    // a positive delta, members at or above from move up and nothing is marked.
    const int64_t removedFirst = static_cast<int64_t>(from) + (delta < 0 ? delta : 0);
    for (NoteGroupNode* group = FirstGroup(track); group != nullptr; group = group->next) {
        for (uint32_t k = 0; k < group->memberCount; ++k) {
            uint32_t& member = group->members[k];
            if (!MemberIsNote(member)) continue;
            if (member >= from) {
                member = static_cast<uint32_t>(static_cast<int64_t>(member) + delta);
            } else if (delta < 0 && static_cast<int64_t>(member) >= removedFirst) {
                // The slot is kept, so memberCount and the positions of the other members do not
                // change; later passes skip it through MemberIsNote.
                member = kGroupMemberRemoved;
            }
        }
    }
}

void NoteGroupsRemapIndexes(uint32_t track, const uint32_t* oldToNew, uint32_t tableCount) {
    if (oldToNew == nullptr) return;
    for (NoteGroupNode* group = FirstGroup(track); group != nullptr; group = group->next) {
        for (uint32_t k = 0; k < group->memberCount; ++k) {
            uint32_t& member = group->members[k];
            // Each slot is looked up once, by its old index, so a new value is never mapped again.
            // Indexes at or beyond tableCount keep their value.
            if (MemberIsNote(member) && member < tableCount) member = oldToNew[member];
        }
    }
}

void NoteGroupsSwapIndexes(uint32_t track, uint32_t a, uint32_t b) {
    for (NoteGroupNode* group = FirstGroup(track); group != nullptr; group = group->next) {
        for (uint32_t k = 0; k < group->memberCount; ++k) {
            uint32_t& member = group->members[k];
            if (!MemberIsNote(member)) continue;
            if (member == a) {
                member = b;
            } else if (member == b) {
                member = a;
            }
        }
    }
}

void NoteGroupsFreeAll(DLTrack* track) {
    if (track == nullptr) return;
    NoteGroupNode* node = track->groupHead;
    while (node != nullptr) {
        // The link is read before the node is deleted. Member arrays are released with free and
        // nodes with delete, so they must be allocated by malloc or realloc and by new
        // respectively.
        NoteGroupNode* next = node->next;
        std::free(node->members);
        delete node;
        node = next;
    }
    track->groupHead = nullptr;
}
