// The note group tree of a track (see note_group_tree.h). Sections, in order: node storage and
// member lists; lookups and walks; creation; creation from analysis runs; ungrouping, adding,
// removing and deleting; compaction and pruning; index upkeep; copying groups with notes; selection;
// changed marks. Walks up the tree stop after kWalkLimit steps and recursive walks at kWalkLimit
// levels, so a damaged tree (a cycle read from a file) cannot hang or overflow the stack.
// Main thread; callers hold the edit lock.
#include "document/notes/note_group_tree.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "document/selection/edit_lock.h"
#include "document/feps/fep_name_kinds.h"
#include "document/notes/note_data.h"
#include "document/notes/note_layer_lock.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_owner.h"
#include "document/tracks/track_table.h"
#include "document/effects/effect_list.h"
#include "platform/timed_status.h"

// While this is non-zero, NoteGroupsPruneEmpty leaves empty groups in place and only marks them.
// It is one flag for the whole program, not one per track, so a hold taken for one track also
// stops pruning on the others until NoteGroupsReleaseEmpty clears it.
uint8_t NoteGroupHoldFlag = 0;

namespace {

// Steps of an upward walk and levels of a recursive walk before a damaged tree is given up on.
constexpr uint32_t kWalkLimit = 64;
// A run of analysis notes goes on while the next one starts within this many seconds of its end.
constexpr float kRunGapSeconds = 0.1f;
// Percussion layers of the drum-layer test: runs of layer 32 may move to layer 33.
constexpr uint16_t kDrumRunLayer = 32;
constexpr uint16_t kDrumLongRunLayer = 33;

// A member word holds a note index, a group id with kGroupMemberIsGroup set, or
// kGroupMemberRemoved. Code that wants to use the word as an index has to ask here first, or the
// removed mark would be taken for a note.
bool MemberIsNote(uint32_t member) { return (member & kGroupMemberIsGroup) == 0 && member != kGroupMemberRemoved; }
bool MemberIsGroup(uint32_t member) { return (member & kGroupMemberIsGroup) != 0; }
uint32_t GroupRef(uint32_t id) { return kGroupMemberIsGroup | id; }

// Turns a record back into its track number by pointer distance, so the record must be non-null
// and an element of DLTracks.
int32_t IndexOf(const DLTrack* record) { return static_cast<int32_t>(record - DLTracks); }

DLNoteList* NotesOf(DLTrack* record) { return record == nullptr ? nullptr : &record->noteLists[0]; }

// An index past the end gives null instead of a bad read, so the walks can pass member words
// straight in and skip entries whose note no longer exists.
DLNote* NoteAt(DLTrack* record, uint32_t index) {
    DLNoteList* list = NotesOf(record);
    if (list == nullptr || list->notes == nullptr || index >= list->count) return nullptr;
    return &list->notes[index];
}

bool AppendMember(NoteGroupNode* node, uint32_t value) {
    // The array grows by one slot per call. When realloc fails the old block stays valid and the
    // node is untouched, so a caller can stop there with the member list still whole.
    auto* grown = static_cast<uint32_t*>(std::realloc(node->members, sizeof(uint32_t) * (node->memberCount + 1)));
    if (grown == nullptr) return false;
    node->members = grown;
    node->members[node->memberCount++] = value;
    return true;
}

// Removes every slot holding value, closing the gaps. Returns whether one was removed.
bool RemoveMemberValue(NoteGroupNode* node, uint32_t value) {
    // Packs the survivors to the front in their old order: removing 4 from [4, 7, 4, 9] leaves [7,
    // 9] and a count of 2. The storage is not shrunk; the next append reallocates from the new
    // count.
    uint32_t kept = 0;
    for (uint32_t k = 0; k < node->memberCount; ++k) {
        if (node->members[k] != value) node->members[kept++] = node->members[k];
    }
    const bool removed = kept != node->memberCount;
    node->memberCount = kept;
    return removed;
}

// The node must already be out of the track's list and out of the notes' cached pointers, because
// nothing here clears a reference to it. Members and name come from malloc and go back through
// free, while the node itself was made with new.
void FreeNodeStorage(NoteGroupNode* node) {
    std::free(node->members);
    std::free(node->name);
    EffectListFree(&node->effects, nullptr, &node->effectCount, &node->effectCapacity);
    EffectListFree(&node->savedEffects, nullptr, &node->savedEffectCount, &node->savedEffectCapacity);
    delete node;
}

// Takes the node out of the track's list and clears the other nodes' parent pointers to it.
void DetachNode(DLTrack* record, NoteGroupNode* node) {
    // Walking the address of each link rather than the nodes lets the head and a middle node be
    // unhooked by the same assignment. A node that is not in the list changes nothing here.
    NoteGroupNode** link = &record->groupHead;
    while (*link != nullptr && *link != node) link = &(*link)->next;
    if (*link == node) *link = node->next;
    for (NoteGroupNode* other = record->groupHead; other != nullptr; other = other->next) {
        // Just the cached pointer is cleared. The child's parentId still names the detached group,
        // and callers that go on to free the node reset that id themselves.
        if (other->parent == node) other->parent = nullptr;
    }
}

// Clears every cached note pointer to one of the nodes (sorted), so nothing can reach them once freed.
// One pass over the notes however many nodes go.
void ForgetNodes(DLTrack* record, const std::vector<NoteGroupNode*>& sorted) {
    // The vector must be sorted by address, since each note's pointer is looked up by binary
    // search. The note's groupId stays as it is; the next DLNoteResolveGroup finds no such group
    // and clears it.
    DLNoteList* list = NotesOf(record);
    if (sorted.empty() || list == nullptr || list->notes == nullptr) return;
    for (uint32_t i = 0; i < list->count; ++i) {
        NoteGroupNode* cached = list->notes[i].groupNode;
        if (cached != nullptr && std::binary_search(sorted.begin(), sorted.end(), cached)) list->notes[i].groupNode = nullptr;
    }
}

// Takes the node out of the track's list and clears every cached pointer to it.
void UnlinkNode(DLTrack* record, NoteGroupNode* node) {
    DetachNode(record, node);
    ForgetNodes(record, {node});
}

// Reading the parent can write to the node: a missing pointer is filled in, and a parentId that
// names no group is reset to 0.
NoteGroupNode* ParentOf(DLTrack* record, NoteGroupNode* node) {
    return NoteGroupResolveParent(record, node) ? node->parent : nullptr;
}

// Keeps the order in which ids were first seen, which CreateFromSet relies on when it tells its
// first candidates from the ancestors added after them.
void AddUnique(std::vector<uint32_t>* ids, uint32_t id) {
    if (std::find(ids->begin(), ids->end(), id) == ids->end()) ids->push_back(id);
}

bool Contains(const std::vector<uint32_t>& ids, uint32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// Calls visit(note index, note) for every note of the group, recursively; stops when visit returns true.
template <typename Visit>
bool AnyNoteOf(DLTrack* record, NoteGroupNode* node, Visit&& visit, uint32_t level = 0) {
    // A reference to a group that does not exist arrives here as null and counts as having no
    // notes. The visitor must not change the member lists, because the loop reads them by position
    // while it runs.
    if (node == nullptr || level > kWalkLimit) return false;
    for (uint32_t k = 0; k < node->memberCount; ++k) {
        const uint32_t member = node->members[k];
        if (MemberIsGroup(member)) {
            if (AnyNoteOf(record, NoteGroupFind(record, member & ~kGroupMemberIsGroup), visit, level + 1)) return true;
        } else if (MemberIsNote(member)) {
            DLNote* note = NoteAt(record, member);
            if (note != nullptr && visit(member, note)) return true;
        }
    }
    return false;
}

// Calls visit(node) for the node and every nested group.
template <typename Visit>
void EachSubgroup(DLTrack* record, NoteGroupNode* node, Visit&& visit, uint32_t level = 0) {
    if (node == nullptr || level > kWalkLimit) return;
    // A group is visited before its nested groups.
    visit(node);
    for (uint32_t k = 0; k < node->memberCount; ++k) {
        if (MemberIsGroup(node->members[k])) {
            EachSubgroup(record, NoteGroupFind(record, node->members[k] & ~kGroupMemberIsGroup), visit, level + 1);
        }
    }
}

// The refusal texts hold no format characters, so each is its own format.
// The track a note set refers to: its own index, the current track for -1, none (-1) while its Fep
// is unloaded.
int32_t TrackOfSet(const NoteSet* set) {
    if (set->track >= 0) return set->track;
    return set->track == kNoteSetFollowsCurrent ? DLCurrentTrack : -1;
}

void ShowRefusal(const char16_t* text) { DLShowTimedStatus(text); }

}  // namespace

// ---- Lookups and walks ----

NoteGroupNode* NoteGroupFind(DLTrack* track, uint32_t groupId) {
    // Id 0 means no group, so it never matches. The search runs along the whole list, which is why
    // notes and nodes cache the pointer they get from it.
    if (track == nullptr || groupId == 0) return nullptr;
    for (NoteGroupNode* node = track->groupHead; node != nullptr; node = node->next) {
        if (node->id == groupId) return node;
    }
    return nullptr;
}

// After a true result note->groupNode can be used. A pointer that is already cached is returned
// without a look at the list, so whoever frees a node has to clear the notes' pointers to it
// first, as ForgetNodes does.
bool DLNoteResolveGroup(DLTrack* track, DLNote* note) {
    if (note == nullptr || note->groupId == 0) return false;
    if (note->groupNode != nullptr) return true;
    note->groupNode = NoteGroupFind(track, note->groupId);
    // An id that names no group is dropped for good: the note becomes ungrouped and later calls
    // end at the first test instead of searching again.
    if (note->groupNode == nullptr) note->groupId = 0;
    return note->groupNode != nullptr;
}

// Works for a node's parent as DLNoteResolveGroup does for a note's group, including the reset of
// an id that leads nowhere. A node with a lost parent thereby becomes an outermost group.
bool NoteGroupResolveParent(DLTrack* track, NoteGroupNode* node) {
    if (node == nullptr || node->parentId == 0) return false;
    if (node->parent != nullptr) return true;
    node->parent = NoteGroupFind(track, node->parentId);
    if (node->parent == nullptr) node->parentId = 0;
    return node->parent != nullptr;
}

uint32_t NoteGroupNewId(uint32_t start, int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    // An unknown track yields 0xFFFFFFFF rather than 0.
    if (record == nullptr) return 0xFFFFFFFF;
    // A start of 0xFFFFFFFF wraps to 0, which would mean no group, so the candidate is lifted to
    // 1.
    uint32_t candidate = std::max<uint32_t>(start + 1, 1);
    bool clash = true;
    while (clash) {
        clash = false;
        for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
            if (node->id == candidate) {
                // The scan starts again from the head after each clash, because the raised
                // candidate may equal an id already passed. With start 0 and a list of ids 2, 1, 3
                // the candidate goes 1, 2, 3 and ends at 4.
                candidate = std::max<uint32_t>(candidate + 1, 1);
                clash = true;
                break;
            }
        }
    }
    return candidate;
}

// Climbs to the outermost group and counts the steps. For C inside B inside A it returns A with a
// depth of 2, and for A itself it returns A with 0. An unknown id gives null and 0.
NoteGroupNode* NoteGroupDepth(DLTrack* track, uint32_t groupId, uint32_t* depth) {
    NoteGroupNode* node = NoteGroupFind(track, groupId);
    uint32_t steps = 0;
    while (node != nullptr && steps < kWalkLimit) {
        NoteGroupNode* parent = ParentOf(track, node);
        if (parent == nullptr) break;
        node = parent;
        ++steps;
    }
    if (depth != nullptr) *depth = steps;
    return node;
}

uint32_t NoteGroupRoot(DLTrack* track, uint32_t groupId) {
    NoteGroupNode* root = NoteGroupDepth(track, groupId, nullptr);
    return root == nullptr ? 0 : root->id;
}

// The node moves to its parent before the comparison, so a group is not inside itself. Callers
// that want to include the group have to compare the ids as well.
bool NoteGroupIsInside(DLTrack* track, uint32_t groupId, uint32_t ancestor) {
    if (ancestor == 0) return false;
    NoteGroupNode* node = NoteGroupFind(track, groupId);
    for (uint32_t steps = 0; node != nullptr && steps < kWalkLimit; ++steps) {
        node = ParentOf(track, node);
        if (node != nullptr && node->id == ancestor) return true;
    }
    return false;
}

NoteGroupNode* NoteGroupOutermostSelected(DLTrack* track, uint32_t groupId, NoteGroupNode** found) {
    NoteGroupNode* node = NoteGroupFind(track, groupId);
    NoteGroupNode* last = node;
    for (uint32_t steps = 0; node != nullptr && steps < kWalkLimit; ++steps) {
        // Later hits overwrite earlier ones, so the highest selected group on the chain remains.
        // When A holds B and B holds C, with A and C selected, a start at C sets C and then A.
        // Without a selected group *found is left as it was, so callers set it to null beforehand.
        if ((node->flags & kGroupSelected) != 0 && found != nullptr) *found = node;
        last = node;
        node = ParentOf(track, node);
    }
    return last;
}

bool NoteGroupNodeChainSelected(DLTrack* track, NoteGroupNode* node, bool skipFirst) {
    // With skipFirst the question is whether an enclosing group is selected, whatever the state of
    // the group itself.
    if (node != nullptr && skipFirst) node = ParentOf(track, node);
    for (uint32_t steps = 0; node != nullptr && steps < kWalkLimit; ++steps) {
        if ((node->flags & kGroupSelected) != 0) return true;
        node = ParentOf(track, node);
    }
    return false;
}

bool NoteGroupChainSelected(DLTrack* track, uint32_t groupId, bool skipFirst) {
    return NoteGroupNodeChainSelected(track, NoteGroupFind(track, groupId), skipFirst);
}

bool NoteGroupsAnySelected(DLTrack* track) {
    if (track == nullptr) return false;
    for (NoteGroupNode* node = track->groupHead; node != nullptr; node = node->next) {
        if ((node->flags & kGroupSelected) != 0) return true;
    }
    return false;
}

bool NoteGroupIsSelected(DLTrack* track, DLNote* note) {
    if (!DLNoteResolveGroup(track, note)) return false;
    // Looks at the note's own group and not at the enclosing ones; NoteGroupNodeChainSelected
    // covers those.
    return (note->groupNode->flags & kGroupSelected) != 0;
}

uint32_t NoteGroupNoteCount(DLTrack* track, uint32_t groupId) {
    uint32_t count = 0;
    AnyNoteOf(track, NoteGroupFind(track, groupId), [&count](uint32_t, DLNote*) {
        ++count;
        // Returning false keeps the walk going through every member and nested group.
        return false;
    });
    return count;
}

bool NoteGroupContainsNote(DLTrack* track, uint32_t groupId, uint32_t note) {
    return AnyNoteOf(track, NoteGroupFind(track, groupId), [note](uint32_t index, DLNote*) { return index == note; });
}

bool NotesShareGroup(uint32_t noteA, uint32_t noteB, int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    DLNote* a = NoteAt(record, noteA);
    DLNote* b = NoteAt(record, noteB);
    if (!DLNoteResolveGroup(record, a) || !DLNoteResolveGroup(record, b)) return false;
    // Two notes directly in one group need no walk. Otherwise they share a group exactly when both
    // chains end in the same outermost group.
    if (a->groupId == b->groupId) return true;
    const uint32_t root = NoteGroupRoot(record, a->groupId);
    // The direct comparison is needed because NoteGroupIsInside says no when the note lies
    // directly in the outermost group.
    return b->groupId == root || NoteGroupIsInside(record, b->groupId, root);
}

void NoteGroupExtent(DLTrack* track, NoteGroupNode* node, float* earliest, float* latest) {
    AnyNoteOf(track, node, [earliest, latest](uint32_t, DLNote* note) {
        // A negative *earliest means no value yet. Callers start both outputs at -1, or pass the
        // extent of other notes to have it widened by this group's.
        if (earliest != nullptr && (*earliest < 0.0f || note->placementStart < *earliest)) *earliest = note->placementStart;
        if (latest != nullptr && note->placementEnd > *latest) *latest = note->placementEnd;
        return false;
    });
}

NoteGroupNode* NoteGroupExtentForNote(uint32_t note, float* earliest, float* latest, bool drumRun, int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    DLNote* grouped = NoteAt(record, note);
    // Both outputs are reset before any test, so every null return leaves them at -1.
    if (earliest != nullptr) *earliest = -1.0f;
    if (latest != nullptr) *latest = -1.0f;
    if (!DLNoteResolveGroup(record, grouped)) return nullptr;
    NoteGroupNode* node = grouped->groupNode;
    if (!drumRun) {
        NoteGroupExtent(record, node, earliest, latest);
        return node;
    }
    // For a drum run the direct members are checked one by one instead of through the recursive
    // walk: each must be a percussion note, all on one layer. The results stay in locals until the
    // whole run has passed.
    float first = -1.0f;
    float last = -1.0f;
    int32_t layer = -1;
    for (uint32_t k = 0; k < node->memberCount; ++k) {
        const uint32_t member = node->members[k];
        if (member == kGroupMemberRemoved) continue;
        DLNote* memberNote = MemberIsNote(member) ? NoteAt(record, member) : nullptr;
        // A nested group also ends up here, since its member word yields no note. One subgroup is
        // therefore enough to reject the run.
        if (memberNote == nullptr || memberNote->part.body == nullptr || !NoteDataIsPercussion(memberNote->part.body)) {
            return nullptr;
        }
        const int32_t memberLayer = memberNote->part.body->layerBlock[0].layerId;
        // The first note sets the layer and each later one has to match it; -1 stands for no layer
        // seen yet.
        if (layer >= 0 && memberLayer != layer) return nullptr;
        layer = memberLayer;
        if (first < 0.0f || memberNote->placementStart < first) first = memberNote->placementStart;
        last = std::max(last, memberNote->placementEnd);
    }
    // The layer is still negative when the group holds nothing but removed slots. A run may last 5
    // seconds at most: notes from 2.0 to 3.0 and from 6.5 to 7.2 span 5.2 and are refused.
    if (layer < 0 || last - first > 5.0f) return nullptr;
    if (earliest != nullptr) *earliest = first;
    if (latest != nullptr) *latest = last;
    return node;
}

bool NoteGroupAnyVisible(int32_t track, NoteGroupNode* node, bool lockTest) {
    DLTrack* record = DLTrackRecord(track);
    // The note tests below are given a real track number, so a track of -1 is turned into its
    // index once, before the walk.
    const int32_t index = record == nullptr ? -1 : IndexOf(record);
    return AnyNoteOf(record, node, [index, lockTest](uint32_t, DLNote* note) {
        // One and the same note has to be visible and, with lockTest, off the locked layers; a
        // visible locked note and a hidden unlocked one do not add up to true.
        return DLNoteIsVisible(note, index, false, false) && !(lockTest && NoteIsOnLockedLayer(note, index, 0));
    });
}

bool NoteGroupAnyUnlocked(int32_t track, NoteGroupNode* node, bool lockTest) {
    DLTrack* record = DLTrackRecord(track);
    const int32_t index = record == nullptr ? -1 : IndexOf(record);
    return AnyNoteOf(record, node, [index, lockTest](uint32_t, DLNote* note) {
        // Without lockTest the first note settles it, so the answer is whether the group holds a
        // note at all. A group with no notes gives false either way.
        return !lockTest || !NoteIsOnLockedLayer(note, index, 0);
    });
}

// ---- Creation ----

namespace {

// Appends a new node with the id and parent to the end of the track's list; null when memory fails.
NoteGroupNode* AppendNode(DLTrack* record, uint32_t id, NoteGroupNode* parent) {
    auto* node = new (std::nothrow) NoteGroupNode{};
    if (node == nullptr) return nullptr;
    node->id = id;
    // A new group starts as changed so that its box is computed at the next recompute.
    node->flags = kGroupChanged;
    if (parent != nullptr) {
        // The parent takes its reference before the node enters the list. If that append fails,
        // nothing else points to the node yet and it can simply be deleted.
        if (!AppendMember(parent, GroupRef(id))) {
            delete node;
            return nullptr;
        }
        parent->flags |= kGroupChanged;
        node->parentId = parent->id;
        node->parent = parent;
    }
    // New groups go to the tail, so the list keeps the order of creation.
    NoteGroupNode** link = &record->groupHead;
    while (*link != nullptr) link = &(*link)->next;
    *link = node;
    return node;
}

// Marks the slot holding value in the node as removed (kept in place until compaction).
void MarkSlotRemoved(NoteGroupNode* node, uint32_t value) {
    // A null node stands for the top level, which has no member list to correct.
    if (node == nullptr) return;
    for (uint32_t k = 0; k < node->memberCount; ++k) {
        if (node->members[k] == value) {
            // The slot is overwritten rather than closed, so positions stay put while a caller is
            // still moving members. kGroupHasRemoved tells NoteGroupsCompact which nodes have gaps
            // to close.
            node->members[k] = kGroupMemberRemoved;
            node->flags |= kGroupChanged | kGroupHasRemoved;
            return;
        }
    }
}

char16_t* CopyName(const char16_t* name) {
    if (name == nullptr) return nullptr;
    // A name longer than kGroupNameMaxChars is cut there, and the copy always gets its own
    // terminator. Null comes back both for no name and for failed memory, and a group without a
    // name is valid.
    uint32_t length = 0;
    while (length < kGroupNameMaxChars && name[length] != 0) ++length;
    auto* copy = static_cast<char16_t*>(std::malloc(sizeof(char16_t) * (length + 1)));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, name, sizeof(char16_t) * length);
    copy[length] = 0;
    return copy;
}

// Makes one group around the set's notes and the selected groups. It first settles which existing
// group will enclose the new one (common, 0 for the top level), refuses selections that do not fit
// under it, then moves the loose notes and whole child groups into the new node. Refusals come
// before the first member moves, so they leave the tree's membership as it was.
NoteGroupNode* CreateFromSet(const NoteSet* set, int32_t track, uint16_t extraFlags, uint32_t startId,
                             const char16_t* name, bool isSelection) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return nullptr;
    DLNoteList* list = NotesOf(record);

    // The distinct candidate groups: those of the set's notes and the parents of the selected groups.
    std::vector<uint32_t> candidates;
    // An ungrouped note or a selected outermost group can only be enclosed at the top level, so
    // either flag keeps common at 0 and skips the search for a shared parent.
    bool looseNote = false;
    bool looseGroup = false;
    for (uint32_t k = 0; k < set->count; ++k) {
        DLNote* note = NoteAt(record, set->indexes[k]);
        if (note == nullptr) continue;
        if (DLNoteResolveGroup(record, note)) {
            // Resolving here also clears ids that name no group, so the plain groupId comparisons
            // further down can be relied on.
            AddUnique(&candidates, note->groupId);
        } else {
            looseNote = true;
        }
    }
    for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
        if ((node->flags & kGroupSelected) == 0) continue;
        if (NoteGroupResolveParent(record, node)) {
            // The parent is listed and not the group itself. When X and Y inside P are both
            // selected, P becomes a candidate and can serve as the common parent; with X and Y
            // alone, neither would contain the other.
            AddUnique(&candidates, node->parentId);
        } else {
            looseGroup = true;
        }
    }

    uint32_t common = 0;
    if (!looseNote && !looseGroup) {
        // No loose item and no candidate means there is nothing to group.
        if (candidates.empty()) return nullptr;
        uint32_t fewest = 0xFFFFFFFF;
        for (uint32_t candidate : candidates) {
            uint32_t depth = 0;
            NoteGroupDepth(record, candidate, &depth);
            // The shallowest candidate is taken, the first one on a tie. Any other candidate at
            // the same depth then fails the inside test below, which is how groups from separate
            // branches are refused.
            if (depth < fewest) {
                fewest = depth;
                common = candidate;
            }
        }
        for (uint32_t candidate : candidates) {
            if (candidate != common && !NoteGroupIsInside(record, candidate, common)) {
                ShowRefusal(u"All selected notes and groups must be within the same group");
                return nullptr;
            }
        }
    }
    // Every enclosing group strictly below the common parent joins the candidates.
    const size_t direct = candidates.size();
    // The loop stops at the original count: the ancestors it appends need no walk, as the walk
    // that added them went on to the same top. Indexing is used because appending may move the
    // vector's storage.
    for (size_t c = 0; c < direct; ++c) {
        NoteGroupNode* node = NoteGroupFind(record, candidates[c]);
        for (uint32_t steps = 0; node != nullptr && steps < kWalkLimit; ++steps) {
            node = ParentOf(record, node);
            // Stops below common, or at the outermost group when common is 0. For a note in C,
            // with C inside B and common 0, this adds B, and B is the direct child that has to
            // move as a unit.
            if (node == nullptr || node->id == common) break;
            AddUnique(&candidates, node->id);
        }
    }

    NoteGroupNode* commonNode = NoteGroupFind(record, common);
    if (commonNode != nullptr) {
        uint32_t depth = 0;
        NoteGroupDepth(record, common, &depth);
        // The new group will lie one level below common, so a parent already at kGroupMaxDepth
        // cannot take it.
        if (depth >= kGroupMaxDepth) {
            ShowRefusal(u"Groups cannot be nested any deeper");
            return nullptr;
        }
    }

    // Counts the set's notes that sit in deeper groups, to be held against the total those groups
    // contain.
    uint32_t inChildren = 0;
    bool anyLoose = false;
    for (uint32_t k = 0; k < set->count; ++k) {
        DLNote* note = NoteAt(record, set->indexes[k]);
        if (note == nullptr) continue;
        // With common 0 this matches the ungrouped notes, whose groupId is 0 as well.
        if (note->groupId == common) {
            anyLoose = true;
        } else if (note->groupId != 0) {
            ++inChildren;
        }
    }
    std::vector<uint32_t> children;
    uint32_t childNotes = 0;
    for (uint32_t candidate : candidates) {
        NoteGroupNode* node = NoteGroupFind(record, candidate);
        // Only direct children of common are moved. Groups nested deeper stay attached to their
        // own parents and travel along with them.
        if (node == nullptr || node->parentId != common) continue;
        children.push_back(candidate);
        childNotes += NoteGroupNoteCount(record, candidate);
    }
    // Fewer notes in the set than in the child groups means a child is only partly chosen. With
    // one child of 5 notes and 3 of them in the set, 3 < 5 refuses the grouping.
    if (inChildren < childNotes) {
        ShowRefusal(u"It is not possible to group with partially selected groups");
        return nullptr;
    }
    if (!anyLoose && children.size() <= 1) return nullptr;  // already grouped exactly so, or nothing

    // This already puts the new group's reference into the common parent; what follows moves the
    // members down into it.
    NoteGroupNode* created = AppendNode(record, NoteGroupNewId(startId, IndexOf(record)), commonNode);
    if (created == nullptr) return nullptr;
    for (uint32_t k = 0; k < set->count; ++k) {
        const uint32_t index = set->indexes[k];
        DLNote* note = NoteAt(record, index);
        if (note == nullptr || note->groupId != common) continue;
        // The note joins the new list before its old slot is given up. A failed append ends the
        // loop with this note still properly in its former group.
        if (!AppendMember(created, index)) break;
        MarkSlotRemoved(commonNode, index);
        note->groupId = created->id;
        note->groupNode = created;
    }
    for (uint32_t child : children) {
        NoteGroupNode* node = NoteGroupFind(record, child);
        // Child groups move in the same order as notes: the reference goes into the new group
        // first, then the old slot is marked.
        if (!AppendMember(created, GroupRef(child))) break;
        MarkSlotRemoved(commonNode, GroupRef(child));
        node->parentId = created->id;
        node->parent = created;
        node->flags |= kGroupChanged;
    }
    (void)list;
    // The id is kept because compaction also prunes empty groups, and that may free the new node
    // itself when no member could be appended. The pointer is therefore looked up again
    // afterwards.
    const uint32_t createdId = created->id;
    NoteGroupsCompact(IndexOf(record));
    created = NoteGroupFind(record, createdId);
    if (created == nullptr) return nullptr;
    created->flags |= extraFlags;
    if (isSelection) created->flags |= kGroupSelected;
    if (name != nullptr) created->name = CopyName(name);
    return created;
}

}  // namespace

// Groups the notes of the set. A set without notes is read as a time range instead, and the notes
// found in that range are grouped through a temporary set.
NoteGroupNode* NoteGroupCreate(NoteSet* set, uint16_t extraFlags, uint32_t startId, const char16_t* name) {
    if (set == nullptr) return nullptr;
    const int32_t track = TrackOfSet(set);
    if (track < 0 || DLTrackRecord(track) == nullptr) return nullptr;
    assert(NoteGroupTreeIsValid(DLTrackRecord(track)));
    // Decided by the identity of the set passed in, so the new group is marked selected even when
    // its notes come from the temporary set of a range.
    const bool isSelection = set == NoteSelectionSet;
    if (set->count > 0) {
        NoteGroupNode* created = CreateFromSet(set, track, extraFlags, startId, name, isSelection);
        assert(NoteGroupTreeIsValid(DLTrackRecord(track)));
        return created;
    }

    float low = set->start;
    float high = set->end;
    // An empty or reversed range stands for the whole track, from 0 to 999999 seconds.
    if (high <= low) {
        low = 0.0f;
        high = 999999.0f;
    }
    const uint32_t collected = NoteSetCollectInTimeRange(static_cast<uint32_t>(track), false, false, 0, false, false,
                                                         false, false, nullptr, 0, low, high);
    NoteSet* range = NoteSetFind(collected);
    if (range == nullptr) return nullptr;
    NoteGroupNode* created = CreateFromSet(range, track, extraFlags, startId, name, isSelection);
    // The temporary set is removed whether or not a group was made, since the new group keeps note
    // indexes of its own.
    NoteSetRemove(collected);
    assert(NoteGroupTreeIsValid(DLTrackRecord(track)));
    return created;
}

// ---- Creation from analysis runs ----

bool DrumLayerMoveSuppressed = false;

namespace {

// Whether a harmonic of the body starts below 500 Hz and has any non-zero amplitude.
bool HasLowPartial(const DLNoteData* body) {
    const int32_t frames = NoteDataFrameCount(body);
    for (uint32_t h = 0; h < body->harmonicCount; ++h) {
        const DLHarmonicData* harmonic = body->harmonics[h];
        if (harmonic == nullptr || harmonic->frequency == nullptr || harmonic->amplitude == nullptr) continue;
        // Only the first frame's frequency is looked at. A harmonic that starts at 500 Hz or above
        // is passed over even if it falls later.
        if (harmonic->frequency[0] >= 500.0f) continue;
        // The amplitudes are one array of layers times frames. The product is formed in size_t so
        // that a long note with many layers does not overflow 32 bits.
        const size_t values = static_cast<size_t>(body->layerCounts[h]) * static_cast<size_t>(frames);
        for (size_t v = 0; v < values; ++v) {
            if (harmonic->amplitude[v] != 0) return true;
        }
    }
    return false;
}

}  // namespace

// Gathers ungrouped percussion notes that share a linkId and follow each other closely, and makes
// one group of each run. It can be called repeatedly while notes are still arriving: notes already
// grouped are skipped, and runs near timeLimit are left for a later call.
void NoteGroupCreateFromAnalysis(int32_t track, uint32_t from, uint32_t drumLayerTest, float timeLimit) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    const int32_t index = IndexOf(record);
    uint32_t nextId = 0;
    for (uint32_t i = from; i < NotesOf(record)->count; ++i) {
        DLNoteList* list = NotesOf(record);
        DLNote& note = list->notes[i];
        DLNoteData* body = note.part.body;
        if (body == nullptr || note.groupId != 0 || !NoteDataIsPercussion(body)) continue;
        const uint32_t chain = body->linkId;
        // Adding 2 wraps the two high values round, so 0xfffffffe, 0xffffffff and 0 become 0, 1
        // and 2, while 1 becomes 3 and passes.
        if (static_cast<uint32_t>(chain + 2) < 3) continue;  // 0, 0xffffffff and 0xfffffffe name no chain

        std::vector<uint32_t> run = {i};
        float runEnd = note.placementEnd;
        float runStart = note.placementStart;
        // Ends at the first note that starts too late, so the list has to be in order of placement
        // start. The limit moves as notes join: a run ending at 2.00 takes in a note from 2.08 to
        // 2.50 and then reaches to 2.60.
        for (uint32_t j = i + 1; j < list->count && list->notes[j].placementStart <= runEnd + kRunGapSeconds; ++j) {
            const DLNoteData* other = list->notes[j].part.body;
            // Notes of other chains lying in between are stepped over without ending the run.
            if (other == nullptr || other->linkId != chain) continue;
            runEnd = std::max(runEnd, list->notes[j].placementEnd);
            runStart = std::min(runStart, list->notes[j].placementStart);
            run.push_back(j);
        }
        // A negative timeLimit switches this off. With a limit of 10 a run ending at 9.2 is put
        // off, because it ends after 9.0; its notes are unchanged, so a later call finds them
        // again.
        if (timeLimit >= 0.0f && runEnd > timeLimit - 1.0f) continue;  // the run may still grow
        if (run.size() == 1) {
            // A lone note needs no group. Setting its chain to 0 also keeps later calls from
            // looking at it again.
            body->linkId = 0;
            continue;
        }
        // The layer of the run's first note decides for the whole run, and the run must last more
        // than half a second. A single note with a low partial keeps all of them on their layer.
        if (drumLayerTest != 0 && !DrumLayerMoveSuppressed && body->layerBlock[0].layerId == kDrumRunLayer &&
            runEnd - runStart > 0.5f) {
            bool low = false;
            for (uint32_t r : run) low = low || HasLowPartial(list->notes[r].part.body);
            if (!low) {
                for (uint32_t r : run) list->notes[r].part.body->layerBlock[0].layerId = kDrumLongRunLayer;
            }
        }
        NoteSet* runSet = NoteSetCreate(static_cast<int16_t>(index), static_cast<uint32_t>(run.size()), false);
        if (runSet == nullptr) return;
        // The set was made with room for the whole run, so it is filled directly without a
        // capacity test.
        for (uint32_t r : run) runSet->indexes[runSet->count++] = r;
        // Moves bits 13 and 14 of the note's flags to bits 2 and 3 of the group's: 0x2000 becomes
        // 4 and 0x4000 becomes 8.
        const uint16_t extra = static_cast<uint16_t>((body->flags >> 11) & 12);
        NoteGroupNode* created = CreateFromSet(runSet, index, extra, nextId, nullptr, false);
        NoteSetFree(runSet);
        // The next id search starts after the highest id made so far, which saves trying the lower
        // ones again for every run.
        if (created != nullptr) nextId = std::max(nextId, created->id);
    }
}

// ---- Ungrouping, adding, removing, deleting ----

void NoteGroupUngroup(NoteSet* set, uint32_t allLevels) {
    if (set == nullptr) return;
    const int32_t track = TrackOfSet(set);
    DLTrack* record = track < 0 ? nullptr : DLTrackRecord(track);
    if (record == nullptr) return;
    // Each pass takes away one level of grouping. With allLevels the passes repeat until one finds
    // nothing to dissolve; the bound ends the loop on a damaged tree.
    for (uint32_t pass = 0; pass < 4 * kWalkLimit; ++pass) {
        std::vector<uint32_t> listed;
        for (uint32_t k = 0; k < set->count; ++k) {
            const uint32_t index = set->indexes[k];
            DLNote* note = NoteAt(record, index);
            if (!DLNoteResolveGroup(record, note)) continue;
            NoteGroupNode* group = note->groupNode;
            NoteGroupNode* selected = nullptr;
            NoteGroupOutermostSelected(record, group->id, &selected);
            // When an enclosing group is the selected one, that group is dissolved and not the
            // note's own, so the note stays where it is. The second loop adds the selected group
            // to the list.
            if (selected != nullptr && selected != group) continue;
            const uint32_t groupId = group->id;
            // The note moves up to the enclosing group before its own group is deleted. It then
            // names the new group, and that is what makes the dissolving delete leave it alone.
            if (NoteGroupResolveParent(record, group)) NoteGroupAddNote(group->parentId, index, track);
            AddUnique(&listed, groupId);
        }
        for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
            if ((node->flags & kGroupSelected) == 0) continue;
            NoteGroupNode* selected = nullptr;
            NoteGroupOutermostSelected(record, node->id, &selected);
            // Of several selected groups on one chain only the outermost is dissolved in this
            // pass.
            if (selected == node) AddUnique(&listed, node->id);
        }
        if (listed.empty()) return;
        // Children of a dissolved group move up to its parent.
        for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
            if (!Contains(listed, node->parentId)) continue;
            NoteGroupNode* parent = NoteGroupFind(record, node->parentId);
            NoteGroupNode* grand = parent == nullptr ? nullptr : ParentOf(record, parent);
            // Without a grandparent the child is left as it is, and NoteGroupDelete clears its
            // parent so that it becomes an outermost group.
            if (grand == nullptr || !AppendMember(grand, GroupRef(node->id))) continue;
            grand->flags |= kGroupChanged;
            node->parentId = grand->id;
            node->parent = grand;
        }
        // The dissolve argument matters here: notes and groups that have just moved up are still
        // listed in the old group, and a plain delete would strip them of their new one.
        for (uint32_t id : listed) NoteGroupDelete(record, id, 1);
        if (allLevels == 0) return;
    }
}

// The note's former group, if it had one, keeps its entry for the note. The caller has to remove
// that entry or delete the group, as NoteGroupUngroup does.
bool NoteGroupAddNote(uint32_t groupId, uint32_t note, int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    NoteGroupNode* node = NoteGroupFind(record, groupId);
    DLNote* added = NoteAt(record, note);
    // The append comes last in the test, so on a false return neither the group nor the note has
    // changed.
    if (node == nullptr || added == nullptr || !AppendMember(node, note)) return false;
    node->flags |= kGroupChanged;
    added->groupId = groupId;
    added->groupNode = node;
    return true;
}

void NoteGroupRemoveNote(uint32_t note, int32_t track, uint32_t keepSlot) {
    DLTrack* record = DLTrackRecord(track);
    DLNote* removed = NoteAt(record, note);
    if (removed == nullptr) return;
    if (DLNoteResolveGroup(record, removed)) {
        NoteGroupNode* node = removed->groupNode;
        if (keepSlot != 0) {
            // With keepSlot the member list keeps its length and no group is freed, so a caller
            // taking out many notes can do so in one go and call NoteGroupsCompact at the end.
            MarkSlotRemoved(node, note);
            removed->groupId = 0;
            removed->groupNode = nullptr;
            return;
        }
        if (RemoveMemberValue(node, note)) node->flags |= kGroupChanged;
    }
    removed->groupId = 0;
    removed->groupNode = nullptr;
    // Taking out the last note may free its group and then the groups around it, so node pointers
    // held across this call may no longer be valid.
    if (keepSlot == 0) NoteGroupsPruneEmpty(IndexOf(record));
}

// Frees one group but not its contents: its notes and nested groups stay in the track. With
// dissolve, a member is released only if it still names this group; without it, every listed
// member is released.
void NoteGroupDelete(DLTrack* track, uint32_t groupId, uint32_t dissolve) {
    assert(NoteGroupTreeIsValid(track));
    NoteGroupNode* node = NoteGroupFind(track, groupId);
    if (node == nullptr) return;
    for (uint32_t k = 0; k < node->memberCount; ++k) {
        const uint32_t member = node->members[k];
        if (MemberIsNote(member)) {
            DLNote* note = NoteAt(track, member);
            if (note != nullptr && (dissolve == 0 || note->groupId == groupId)) {
                note->groupId = 0;
                note->groupNode = nullptr;
            }
        } else if (MemberIsGroup(member)) {
            NoteGroupNode* child = NoteGroupFind(track, member & ~kGroupMemberIsGroup);
            if (child != nullptr && (dissolve == 0 || child->parentId == groupId)) {
                child->parentId = 0;
                child->parent = nullptr;
            }
        }
    }
    NoteGroupNode* parent = NoteGroupFind(track, node->parentId);
    // The parent loses its reference and may be empty afterwards. It is not pruned here, so
    // removing it is up to the caller.
    if (parent != nullptr && RemoveMemberValue(parent, GroupRef(groupId))) parent->flags |= kGroupChanged;
    // Unlinking also clears the notes' cached pointers and has to come before the node is freed.
    UnlinkNode(track, node);
    FreeNodeStorage(node);
    assert(NoteGroupTreeIsValid(track));
}

void NoteGroupsFreeAll(DLTrack* track) {
    assert(MutexHeldByThisThread(&EditMutex));
    if (track == nullptr) return;
    NoteGroupNode* node = track->groupHead;
    // The list is emptied first, so a lookup made from here on finds none of the nodes about to be
    // freed.
    track->groupHead = nullptr;
    DLNoteList* list = NotesOf(track);
    while (node != nullptr) {
        // The successor is read before the node is freed.
        NoteGroupNode* next = node->next;
        for (uint32_t k = 0; k < node->memberCount; ++k) {
            const uint32_t member = node->members[k];
            if (!MemberIsNote(member) || list->notes == nullptr || member >= list->count) continue;
            list->notes[member].groupId = 0;
            list->notes[member].groupNode = nullptr;
        }
        FreeNodeStorage(node);
        node = next;
    }
    // No note may keep a pointer to a freed node, even one the member lists did not name.
    for (uint32_t i = 0; list->notes != nullptr && i < list->count; ++i) {
        if (list->notes[i].groupNode != nullptr) {
            list->notes[i].groupNode = nullptr;
            list->notes[i].groupId = 0;
        }
    }
}

void DLRemoveTrackGroups(int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    EditLockGuard guard;
    NoteGroupsFreeAll(record);
}

// For a chain that no longer belongs to a track. No note or parent pointers are cleared, so none
// may still lead to these nodes.
void NoteGroupsFreeDetached(NoteGroupNode* head) {
    while (head != nullptr) {
        NoteGroupNode* next = head->next;
        FreeNodeStorage(head);
        head = next;
    }
}

// ---- Compaction and pruning ----

void NoteGroupsCompact(int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    assert(NoteGroupTreeIsValid(record));
    for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
        if ((node->flags & kGroupHasRemoved) == 0) continue;
        // The removed mark is an ordinary value to this helper, so one call closes every gap in
        // the node.
        RemoveMemberValue(node, kGroupMemberRemoved);
        node->flags &= static_cast<uint16_t>(~kGroupHasRemoved);
    }
    // Closing the gaps can leave a node with no members, so pruning has to follow and not precede
    // it.
    NoteGroupsPruneEmpty(track);
    assert(NoteGroupTreeIsValid(record));
}

void NoteGroupsPruneEmpty(int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    assert(NoteGroupTreeIsValid(record));
    for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
        node->flags &= static_cast<uint16_t>(~(kGroupVisitA | kGroupVisitB));
    }
    if (NoteGroupHoldFlag != 0) {
        for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
            // While the hold is on, empty groups stay in the list and carry kGroupVisitA, which
            // the loop above has just cleared from every other group.
            if (node->memberCount == 0) node->flags |= kGroupVisitA;
        }
        return;
    }
    // Deleting a group takes its reference out of its parent, which may empty the parent in turn: each
    // round deletes every empty group, until a round finds none.
    for (;;) {
        // If A holds only B and B is empty, the first round deletes B, the second deletes A, and
        // the third finds nothing and returns.
        std::vector<NoteGroupNode*> empty;
        for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
            if (node->memberCount == 0) empty.push_back(node);
        }
        if (empty.empty()) {
            assert(NoteGroupTreeIsValid(record));
            return;
        }
        // The empty nodes all leave the list first, so the pass over the remaining groups meets
        // only those that stay.
        for (NoteGroupNode* node : empty) DetachNode(record, node);
        for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
            for (NoteGroupNode* gone : empty) {
                if (RemoveMemberValue(node, GroupRef(gone->id))) node->flags |= kGroupChanged;
                // DetachNode cleared just the pointer, so the id is reset here. Otherwise a
                // survivor would name a group that no longer exists.
                if (node->parentId == gone->id) {
                    node->parentId = 0;
                    node->parent = nullptr;
                }
            }
        }
        // ForgetNodes searches by address and needs this order. It also has to run before the
        // nodes are freed.
        std::sort(empty.begin(), empty.end());
        ForgetNodes(record, empty);
        for (NoteGroupNode* node : empty) FreeNodeStorage(node);
    }
}

void NoteGroupsHoldEmpty(int32_t track) {
    (void)track;
    NoteGroupHoldFlag = 1;
}

void NoteGroupsReleaseEmpty(int32_t track) {
    // The flag has to drop first, since NoteGroupsPruneEmpty would otherwise mark the empty groups
    // and return without deleting them.
    NoteGroupHoldFlag = 0;
    NoteGroupsPruneEmpty(track);
}

// ---- Index upkeep ----

void NoteGroupsShiftIndexes(uint32_t track, uint32_t from, int32_t delta) {
    if (track >= DLNumTracks || delta == 0) return;
    DLTrack* record = &DLTracks[track];
    // For a removal, from is the first index after the removed notes. With from 10 and delta -3
    // the members 7, 8 and 9 are dropped and 10 becomes 7. An insertion just raises the indexes
    // from there on.
    const int64_t removedFirst = static_cast<int64_t>(from) + (delta < 0 ? delta : 0);
    bool dropped = false;
    for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
        uint32_t kept = 0;
        for (uint32_t k = 0; k < node->memberCount; ++k) {
            uint32_t member = node->members[k];
            if (MemberIsNote(member)) {
                if (member >= from) {
                    // The sum is formed in 64 bits so that a negative delta is not mixed into
                    // unsigned arithmetic.
                    member = static_cast<uint32_t>(static_cast<int64_t>(member) + delta);
                    node->flags |= kGroupChanged;
                } else if (delta < 0 && static_cast<int64_t>(member) >= removedFirst) {
                    dropped = true;
                    node->flags |= kGroupChanged;
                    continue;
                }
            }
            // Group references and removed marks are copied unchanged, because they do not depend
            // on note positions.
            node->members[kept++] = member;
        }
        node->memberCount = kept;
    }
    if (dropped) NoteGroupsPruneEmpty(static_cast<int32_t>(track));
}

void NoteGroupSortMembers(NoteGroupNode* node) {
    if (node == nullptr || node->memberCount < 2) return;
    uint32_t* members = node->members;
    const uint32_t count = node->memberCount;
    // Both ways give the same ascending order. The exchange passes suit short lists that are
    // nearly sorted, as after an index swap: a sorted list costs one pass.
    if (count <= 1024) {
        bool exchanged = true;
        while (exchanged) {
            exchanged = false;
            for (uint32_t k = 1; k < count; ++k) {
                if (members[k - 1] > members[k]) {
                    std::swap(members[k - 1], members[k]);
                    exchanged = true;
                }
            }
        }
        return;
    }
    if (!std::is_sorted(members, members + count)) std::sort(members, members + count);
}

void NoteGroupsSwapNoteIndexes(int32_t track, uint32_t a, uint32_t b) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
        for (uint32_t k = 0; k < node->memberCount; ++k) {
            uint32_t& member = node->members[k];
            if (!MemberIsNote(member)) continue;
            // Each slot is changed at most once, so an a that has just become b is not turned back
            // by the second test.
            if (member == a) {
                member = b;
            } else if (member == b) {
                member = a;
            }
        }
    }
    // New index values can break the ascending order of a list, so each is put in order again.
    for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) NoteGroupSortMembers(node);
}

void NoteGroupsSwapIndexes(uint32_t track, uint32_t a, uint32_t b) {
    if (track >= DLNumTracks) return;
    NoteGroupsSwapNoteIndexes(static_cast<int32_t>(track), a, b);
}

void NoteGroupsRemapIndexes(uint32_t track, const uint32_t* oldToNew, uint32_t tableCount) {
    if (track >= DLNumTracks || oldToNew == nullptr) return;
    DLTrack* record = &DLTracks[track];
    for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
        for (uint32_t k = 0; k < node->memberCount; ++k) {
            uint32_t& member = node->members[k];
            // Members outside the table keep their index. Each slot is read before it is written
            // and depends on no other slot, so remapping in place is sound.
            if (MemberIsNote(member) && member < tableCount) member = oldToNew[member];
        }
    }
    // The built-in Sound Palette Feps keep their members in the order they were made.
    int32_t entry = -1;
    DLTrackOwner(&entry, nullptr, static_cast<int32_t>(track));
    if (entry >= 0 && FepListIsBuiltInPalette(entry, nullptr, false)) return;
    for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) NoteGroupSortMembers(node);
}

void NoteGroupsRemapNoteIndexes(int32_t track, const uint32_t* map) {
    const int32_t resolved = DLResolveTrack(track);
    if (resolved < 0) return;
    // The map must have one entry for each note of list 0, because that count is passed on as the
    // table's length.
    NoteGroupsRemapIndexes(static_cast<uint32_t>(resolved), map, DLTracks[resolved].noteLists[0].count);
}

// ---- Copying groups with notes ----

namespace {

// The parent and flags of a group, whichever source they came from. When found is false the other
// fields are 0 and say nothing.
struct GroupFacts {
    bool found;
    uint32_t parentId;
    uint16_t flags;
};

// What the map builders need of an old group: from the copied records when given, else the track.
GroupFacts FactsOf(DLTrack* source, const NoteGroupCopy* groups, uint32_t groupCount, uint32_t id) {
    if (groups != nullptr) {
        for (uint32_t g = 0; g < groupCount; ++g) {
            if (groups[g].id == id) return {true, groups[g].parentId, groups[g].flags};
        }
        // When copied records are given, the track is not asked for an id they lack; its groups
        // may have changed since the copy.
        return {false, 0, 0};
    }
    NoteGroupNode* node = NoteGroupFind(source, id);
    if (node == nullptr) return {false, 0, 0};
    return {true, node->parentId, node->flags};
}

// Builds the table from old group ids to new ones. Each entry's memberCount tells how many notes
// and nested groups the copy will receive, and JoinMember later uses it as the limit.
struct MapBuilder {
    std::vector<NoteGroupMapEntry> entries;
    uint32_t runningId = 0;
    int32_t destination = -1;

    NoteGroupMapEntry* Find(uint32_t oldId) {
        for (NoteGroupMapEntry& entry : entries) {
            if (entry.oldId == oldId) return &entry;
        }
        return nullptr;
    }

    void AddNoteGroup(DLTrack* source, const NoteGroupCopy* groups, uint32_t groupCount, uint32_t groupId) {
        if (NoteGroupMapEntry* entry = Find(groupId)) {
            // If B lies in A and the copied notes are two in B and one directly in A, the first
            // note gives B 1 and A 1, the second raises B to 2, and the third raises A to 2: its
            // note and B.
            ++entry->memberCount;
            return;
        }
        GroupFacts facts = FactsOf(source, groups, groupCount, groupId);
        if (!facts.found) return;
        // The new ids are not in the destination yet, so NoteGroupNewId cannot see them. Starting
        // each search from the last one handed out keeps them apart.
        runningId = NoteGroupNewId(runningId, destination);
        entries.push_back({groupId, runningId, 1, static_cast<uint8_t>(facts.flags)});
        // Ancestors: each one not yet listed joins with one member (the child's reference); one reached
        // again through another child gets one more member and ends the walk.
        for (uint32_t steps = 0; facts.parentId != 0 && steps < kWalkLimit; ++steps) {
            const uint32_t parentId = facts.parentId;
            if (NoteGroupMapEntry* entry = Find(parentId)) {
                ++entry->memberCount;
                // The ancestors above this one were followed when it was first listed, and their
                // counts already include it.
                return;
            }
            facts = FactsOf(source, groups, groupCount, parentId);
            if (!facts.found) return;
            runningId = NoteGroupNewId(runningId, destination);
            entries.push_back({parentId, runningId, 1, static_cast<uint8_t>(facts.flags)});
        }
    }

    NoteGroupMapEntry* Finish(uint32_t* count) {
        *count = 0;
        if (entries.empty()) return nullptr;
        // The array is from malloc and becomes the caller's to free. The count is set only once it
        // is filled, so a null result comes with 0.
        auto* map = static_cast<NoteGroupMapEntry*>(std::malloc(sizeof(NoteGroupMapEntry) * entries.size()));
        if (map == nullptr) return nullptr;
        std::memcpy(map, entries.data(), sizeof(NoteGroupMapEntry) * entries.size());
        *count = static_cast<uint32_t>(entries.size());
        return map;
    }
};

const NoteGroupMapEntry* MapEntryOf(const NoteGroupMapEntry* map, uint32_t count, uint32_t oldId) {
    for (uint32_t e = 0; map != nullptr && e < count; ++e) {
        if (map[e].oldId == oldId) return &map[e];
    }
    return nullptr;
}

struct JoinContext {
    const NoteGroupMapEntry* map;
    uint32_t mapCount;
    DLTrack* source;
    DLTrack* destination;
    const NoteGroupCopy* groups;
    uint32_t groupCount;
    bool sameTrack;
};

// Appends value to the copied group of entry when it still has room (or always, for a group that kept
// its id in its own track).
void JoinMember(const JoinContext& context, const NoteGroupMapEntry& entry, NoteGroupNode* node, uint32_t value) {
    // A group that kept its id is the original with its own members still in it. The map counts
    // just the copied ones, so the limit cannot be applied there.
    const bool growing = context.sameTrack && entry.newId == entry.oldId;
    // An entry counted with 3 members accepts three and turns the fourth away. No error is
    // returned; callers that need to know compare memberCount before and after.
    if ((growing || node->memberCount < entry.memberCount) && AppendMember(node, value)) {
        node->flags |= static_cast<uint16_t>((entry.flags & kGroupCopiedFlags) | kGroupChanged);
    }
}

// The destination group of the entry, made at the end of the list with its parent chain when missing.
NoteGroupNode* JoinCopiedGroup(const JoinContext& context, const NoteGroupMapEntry& entry, uint32_t level) {
    // The first copied note of a group creates it and the later ones find it here. A group that
    // kept its id is found at once, as the original.
    if (NoteGroupNode* existing = NoteGroupFind(context.destination, entry.newId)) return existing;
    if (level > kWalkLimit) return nullptr;
    // Made without a parent, because the parent may not exist yet; it is joined below, once the
    // recursion has found or made it.
    NoteGroupNode* node = AppendNode(context.destination, entry.newId, nullptr);
    if (node == nullptr) return nullptr;
    if (NoteGroupNode* named = NoteGroupFind(context.destination, entry.oldId)) node->name = CopyName(named->name);
    const GroupFacts facts = FactsOf(context.source, context.groups, context.groupCount, entry.oldId);
    const NoteGroupMapEntry* parentEntry = facts.found ? MapEntryOf(context.map, context.mapCount, facts.parentId) : nullptr;
    if (parentEntry != nullptr) {
        NoteGroupNode* parent = JoinCopiedGroup(context, *parentEntry, level + 1);
        if (parent != nullptr) {
            node->parentId = parent->id;
            node->parent = parent;
            // Reached only when the child has just been created, so the parent gets its reference
            // once however many notes follow.
            JoinMember(context, *parentEntry, parent, GroupRef(node->id));
        }
    }
    return node;
}

}  // namespace

NoteGroupMapEntry* NoteGroupMapFromNoteSet(NoteSet* set, uint32_t* count, int32_t destinationTrack,
                                           uint32_t keepUnselected) {
    uint32_t ignored = 0;
    if (count == nullptr) count = &ignored;
    *count = 0;
    if (set == nullptr) return nullptr;
    const int32_t sourceTrack = TrackOfSet(set);
    DLTrack* source = sourceTrack < 0 ? nullptr : DLTrackRecord(sourceTrack);
    DLTrack* destination = DLTrackRecord(destinationTrack);
    if (source == nullptr || destination == nullptr) return nullptr;
    MapBuilder builder;
    builder.destination = IndexOf(destination);
    for (uint32_t k = 0; k < set->count; ++k) {
        DLNote* note = NoteAt(source, set->indexes[k]);
        if (DLNoteResolveGroup(source, note)) builder.AddNoteGroup(source, nullptr, 0, note->groupId);
    }
    // For copies within one track, a group that is not itself selected keeps its id, so its copied
    // notes join the original. A selected group gets a new id and is copied as a whole.
    if (source == destination && keepUnselected != 0) {
        for (NoteGroupMapEntry& entry : builder.entries) {
            NoteGroupNode* node = NoteGroupFind(source, entry.oldId);
            if (node != nullptr && (node->flags & kGroupSelected) == 0) entry.newId = entry.oldId;
        }
    }
    return builder.Finish(count);
}

// The map for notes that no longer sit in a track. Their groupIds are looked up in the copied
// records, so nothing can be built without those.
NoteGroupMapEntry* NoteGroupMapFromNotes(const DLNote* notes, uint32_t n, uint32_t* count, int32_t destinationTrack,
                                         const NoteGroupCopy* groups, uint32_t groupCount) {
    uint32_t ignored = 0;
    if (count == nullptr) count = &ignored;
    *count = 0;
    DLTrack* destination = DLTrackRecord(destinationTrack);
    if (notes == nullptr || destination == nullptr || groups == nullptr) return nullptr;
    MapBuilder builder;
    builder.destination = IndexOf(destination);
    for (uint32_t k = 0; k < n; ++k) {
        if (notes[k].groupId != 0) builder.AddNoteGroup(nullptr, groups, groupCount, notes[k].groupId);
    }
    return builder.Finish(count);
}

NoteGroupCopy* NoteGroupsCopySelected(uint32_t* count) {
    uint32_t ignored = 0;
    if (count == nullptr) count = &ignored;
    *count = 0;
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return nullptr;
    std::vector<NoteGroupCopy> copies;
    for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
        // Enclosing groups that are not selected are left out. A later walk up from such a copy
        // ends where the records end, and the group becomes an outermost one.
        if ((node->flags & kGroupSelected) != 0) copies.push_back({node->id, node->parentId, node->flags});
    }
    if (copies.empty()) return nullptr;
    auto* array = static_cast<NoteGroupCopy*>(std::malloc(sizeof(NoteGroupCopy) * copies.size()));
    if (array == nullptr) return nullptr;
    std::memcpy(array, copies.data(), sizeof(NoteGroupCopy) * copies.size());
    *count = static_cast<uint32_t>(copies.size());
    return array;
}

bool NoteGroupJoinCopiedNote(uint32_t note, const NoteGroupMapEntry* map, uint32_t mapCount, int32_t sourceTrack,
                             int32_t destinationTrack, const NoteGroupCopy* groups, uint32_t groupCount) {
    DLTrack* destination = DLTrackRecord(destinationTrack);
    DLNote* copied = NoteAt(destination, note);
    if (copied == nullptr) return false;
    const NoteGroupMapEntry* entry = copied->groupId == 0 ? nullptr : MapEntryOf(map, mapCount, copied->groupId);
    // The pointer came along when the note was copied and may lead to a node of the source track,
    // so it is dropped before anything can follow it.
    copied->groupNode = nullptr;
    if (entry == nullptr) {
        copied->groupId = 0;
        return false;
    }
    DLTrack* source = DLTrackRecord(sourceTrack);
    const JoinContext context = {map, mapCount, source, destination, groups, groupCount, source == destination};
    NoteGroupNode* node = JoinCopiedGroup(context, *entry, 0);
    if (node == nullptr) {
        copied->groupId = 0;
        return false;
    }
    const uint32_t before = node->memberCount;
    JoinMember(context, *entry, node, note);
    // An unchanged count means the group was full or memory ran out.
    if (node->memberCount == before) {
        copied->groupId = 0;  // the group is full: the note stays outside it rather than unlisted in it
        return false;
    }
    copied->groupId = node->id;
    copied->groupNode = node;
    return true;
}

void NoteGroupMapMarkChanged(const NoteGroupMapEntry* map, uint32_t count, int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    for (uint32_t e = 0; record != nullptr && map != nullptr && e < count; ++e) {
        // Both sides are marked, since the source group and its copy may each have changed
        // members. When the ids are equal the same node is marked twice, which does no harm.
        if (NoteGroupNode* node = NoteGroupFind(record, map[e].oldId)) node->flags |= kGroupChanged;
        if (NoteGroupNode* node = NoteGroupFind(record, map[e].newId)) node->flags |= kGroupChanged;
    }
}

// ---- Selection ----

namespace {

bool InSetFromEnd(const NoteSet* set, uint32_t note) {
    // Searched backwards, so notes added a moment ago are found quickly.
    for (uint32_t k = set->count; k > 0; --k) {
        if (set->indexes[k - 1] == note) return true;
    }
    return false;
}

}  // namespace

bool NoteGroupSelectMembers(int32_t track, NoteGroupNode* node, float* earliest, float* latest, NoteSet* set,
                            uint32_t alreadySelectedTest, uint32_t skipLockTest) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || node == nullptr) return false;
    if (set == nullptr) set = NoteSelectionSet;
    if (set == nullptr) return false;
    const int32_t index = IndexOf(record);
    // Only this node is marked, not the groups nested in it, and the mark is set even when every
    // note turns out to be skipped below.
    node->flags |= kGroupSelected;
    bool failed = false;
    AnyNoteOf(record, node, [&](uint32_t member, DLNote* note) {
        // The selection mark is quick but reflects the selection as such. For a set where that
        // mark does not tell membership, the set itself is searched.
        if (alreadySelectedTest != 0 ? (note->flags & kNoteSelectedMark) != 0 : InSetFromEnd(set, member)) return false;
        if (skipLockTest == 0 && NoteIsOnLockedLayer(note, index, 0)) return false;
        if (set->count >= set->capacity && NoteSetGrow(set, set->capacity + 16) == 0) {
            // Stops the walk at the first failed growth. Notes added up to then stay in the set,
            // and the false result tells the caller that the group is incomplete.
            failed = true;
            return true;
        }
        set->indexes[set->count++] = member;
        note->flags |= kNoteSelectedMark;
        if (earliest != nullptr && (*earliest < 0.0f || note->placementStart < *earliest)) *earliest = note->placementStart;
        if (latest != nullptr && note->placementEnd > *latest) *latest = note->placementEnd;
        return false;
    });
    return !failed;
}

void NoteGroupDeselect(DLTrack* track, NoteGroupNode* node) {
    if (track == nullptr || node == nullptr) return;
    NoteSet* selection = NoteSelectionSet;
    EachSubgroup(track, node, [](NoteGroupNode* group) { group->flags &= static_cast<uint16_t>(~kGroupSelected); });
    if (selection == nullptr) return;
    AnyNoteOf(track, node, [selection](uint32_t member, DLNote* note) {
        for (uint32_t k = selection->count; k > 0; --k) {
            if (selection->indexes[k - 1] == member) {
                // Slots are marked and not closed, so positions stay fixed during the walk; one
                // NoteSetCompact at the end closes all the gaps.
                selection->indexes[k - 1] = kNoteSetCompactMark;
                note->flags &= ~kNoteSelectedMark;
                break;
            }
        }
        return false;
    });
    NoteSetCompact(selection);
}

void NoteGroupsDeselectAll(int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    for (NoteGroupNode* node = record == nullptr ? nullptr : record->groupHead; node != nullptr; node = node->next) {
        // Clears the group bits alone. The notes' own marks and the selection set are untouched,
        // so the caller deals with those.
        node->flags &= static_cast<uint16_t>(~kGroupSelected);
    }
}

void NoteGroupsDeselectLocked(int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    const int32_t index = IndexOf(record);
    for (NoteGroupNode* node = record->groupHead; node != nullptr; node = node->next) {
        // A group is deselected when it has no note off the locked layers, which includes a group
        // without notes. One unlocked note is enough to keep it selected.
        if ((node->flags & kGroupSelected) != 0 && !NoteGroupAnyUnlocked(index, node, true)) NoteGroupDeselect(record, node);
    }
}

// ---- Changed marks ----

void NoteGroupsMarkChanged(int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    for (NoteGroupNode* node = record == nullptr ? nullptr : record->groupHead; node != nullptr; node = node->next) {
        node->flags |= kGroupChanged;
    }
}

// The enclosing groups are marked too, because their boxes are worked out from the boxes of the
// groups inside them.
void NoteGroupMarkChangedUp(DLTrack* track, NoteGroupNode* node) {
    for (uint32_t steps = 0; node != nullptr && steps < kWalkLimit; ++steps) {
        node->flags |= kGroupChanged;
        node = ParentOf(track, node);
    }
}

// Checks the structure without resolving or repairing anything, unlike the lookups above. It is
// meant for assertions around the operations that change the tree, and a null track counts as
// valid.
bool NoteGroupTreeIsValid(const DLTrack* track) {
    if (track == nullptr) return true;
    // Floyd's walk: a list that loops back meets its faster walker.
    const NoteGroupNode* slow = track->groupHead;
    for (const NoteGroupNode* fast = track->groupHead; fast != nullptr && fast->next != nullptr;) {
        // The list has to be known to end before the loops below may follow it to null, so this
        // test comes first.
        fast = fast->next->next;
        slow = slow->next;
        if (fast != nullptr && fast == slow) return false;
    }
    std::vector<std::pair<uint32_t, const NoteGroupNode*>> byId;
    for (const NoteGroupNode* node = track->groupHead; node != nullptr; node = node->next) {
        if (node->id == 0 || (node->memberCount > 0 && node->members == nullptr)) return false;
        byId.emplace_back(node->id, node);
    }
    // Sorted by id, so the parent lookups can use binary search and equal ids come to lie side by
    // side for the duplicate test.
    std::sort(byId.begin(), byId.end());
    const auto nodeOf = [&byId](uint32_t id) -> const NoteGroupNode* {
        const auto found = std::lower_bound(byId.begin(), byId.end(), std::make_pair(id, static_cast<const NoteGroupNode*>(nullptr)));
        return found != byId.end() && found->first == id ? found->second : nullptr;
    };
    for (size_t k = 1; k < byId.size(); ++k) {
        if (byId[k].first == byId[k - 1].first) return false;
    }
    for (const auto& [id, node] : byId) {
        if (node->parentId != 0 && nodeOf(node->parentId) == nullptr) return false;
        // An empty parent pointer is fine, as it may not have been resolved yet. A filled one has
        // to agree with parentId, and with a parentId of 0 it must be null because no group has
        // that id.
        if (node->parent != nullptr && node->parent != nodeOf(node->parentId)) return false;
        // More steps than there are groups can only go round a loop.
        uint32_t parentId = node->parentId;
        for (size_t steps = 0; parentId != 0; ++steps) {
            if (steps >= byId.size()) return false;
            parentId = nodeOf(parentId)->parentId;
        }
    }
    return true;
}
