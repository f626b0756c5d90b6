// The note group tree of a track: named groups of notes and of groups, each a NoteGroupNode in the
// track's singly linked group list, and their lookup. Relies on document/track_table.h.
// Changed on the main thread with the edit lock held.
#pragma once

#include <cstdint>

struct DLTrack;

// A member value that names a nested group: 0x80000000 | group id.
constexpr uint32_t kGroupMemberIsGroup = 0x80000000;
// A member slot left by a removal that must not move members.
constexpr uint32_t kGroupMemberRemoved = 0x7FFFFFFF;

// One note group of a track.
// Interim: only the identity, the member list, the parent and the list link; the display fields,
// the effect list, the name and the flags come with the group tree.
struct NoteGroupNode {
    uint32_t id;            // unique within the track, never 0
    uint32_t* members;      // note indexes, or kGroupMemberIsGroup | id; owned
    uint32_t memberCount;
    uint32_t parentId;      // 0 = outermost
    NoteGroupNode* parent;  // cached node of parentId, or null
    NoteGroupNode* next;    // next node of the track's list
};

// The node with that id in the track's group list, or null (always for id 0 or a null track).
// Interim: tracks hold no groups yet, so no group is ever found.
NoteGroupNode* NoteGroupFind(DLTrack* track, uint32_t groupId);
