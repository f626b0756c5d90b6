// The note group tree of a track: named groups of notes and of groups, each a NoteGroupNode in the
// track's singly linked group list (new nodes at the end), at most 16 enclosing groups deep. Ids,
// lookups and the read-only walks (ancestors, depth, counts, extents, visibility), creation from a note
// set or from analysis runs, ungrouping, adding and removing notes, deleting and pruning groups, keeping
// member indexes right when notes move, copying groups with notes, and group selection.
// Relies on document/tracks/track_table.h, document/notes/note_set.h, document/notes/note_visibility.h,
// document/notes/note_layer_lock.h, platform/timed_status.h and document/feps/fep_name_kinds.h.
// Main thread; callers hold the edit lock while they change groups.
#pragma once

#include <cstdint>

struct DLNote;
struct DLTrack;
struct EffectEntry;
struct NoteSet;

// A member value that names a nested group: 0x80000000 | group id.
constexpr uint32_t kGroupMemberIsGroup = 0x80000000;
// A member slot left by a removal that must not move members.
constexpr uint32_t kGroupMemberRemoved = 0x7FFFFFFF;

// Bits of NoteGroupNode::flags.
constexpr uint16_t kGroupVisitA = 0x0001;        // visit mark of the tree walks
constexpr uint16_t kGroupVisitB = 0x0002;        // second visit mark
constexpr uint16_t kGroupBoxed = 0x0004;         // drawn with a box
constexpr uint16_t kGroupFolded = 0x0008;        // folded
constexpr uint16_t kGroupSelected = 0x0020;      // selected
constexpr uint16_t kGroupChanged = 0x0080;       // its display box must be recomputed
constexpr uint16_t kGroupHasRemoved = 0x0200;    // holds kGroupMemberRemoved slots until compacted
// Bits carried over when groups are copied, and kept from a stored tree restored by the undo store.
constexpr uint16_t kGroupCopiedFlags = kGroupBoxed | kGroupFolded | kGroupSelected;
// Most enclosing groups a group may have.
constexpr uint32_t kGroupMaxDepth = 16;
// Most characters of a group name.
constexpr uint32_t kGroupNameMaxChars = 255;

// One note group of a track. Nodes are allocated with new and freed with delete; the member array and
// the name with the malloc family; the effect list as document/effects/effect_list.h makes it.
struct NoteGroupNode {
    uint32_t id;            // unique within the track, never 0
    uint32_t* members;      // note indexes of list 0, kGroupMemberIsGroup | id, or kGroupMemberRemoved
    uint32_t memberCount;
    uint32_t parentId;      // 0 = outermost
    NoteGroupNode* parent;  // cached node of parentId, or null (re-resolved by NoteGroupResolveParent)
    float scriptStart;      // display extent over the members' script times (seconds)
    float scriptEnd;
    float placementStart;   // display extent over their placement times (seconds)
    float placementEnd;
    float lowPitch;         // box pitch range, MIDI note numbers
    float highPitch;
    uint16_t colour[3];     // box colour components
    uint32_t colourWeight;  // notes counted in the colour
    EffectEntry* effects;   // the group's effect list; owned
    uint16_t effectCount;
    uint16_t effectCapacity;
    EffectEntry* savedEffects;  // unscaled copy of effects while a drag scales them, else null; owned;
                                // lives only for the drag, so project and undo files never hold it
    uint16_t savedEffectCount;
    uint16_t savedEffectCapacity;
    uint32_t hoverStart;    // hundredths of a second
    uint32_t firstSeen;     // hundredths of a second
    int32_t clickTime;      // hundredths of a second
    char16_t* name;         // owned, terminated; null = unnamed
    uint16_t flags;         // kGroup* bits and display state
    // The group as a sound (sounds/sound_sources.h): its loudness and reference frequency (Hz), 0 = not
    // cached. Written by render tasks without a lock, through std::atomic_ref with relaxed order; every
    // writer stores the same values.
    float soundLoudness;
    float soundReferenceFrequency;
    NoteGroupNode* next;    // next node of the track's list
};

// One entry of a group map, used to copy groups together with notes.
struct NoteGroupMapEntry {
    uint32_t oldId;
    uint32_t newId;
    uint32_t memberCount;  // members the copied group will hold
    uint8_t flags;         // the old group's flags (low byte)
};

// A group record kept with copied notes (NoteGroupsCopySelected): what copying needs of a group that
// may no longer exist when the notes are pasted.
struct NoteGroupCopy {
    uint32_t id;
    uint32_t parentId;
    uint16_t flags;
};

// While non-zero, groups that become empty stay instead of being deleted (NoteGroupsHoldEmpty).
extern uint8_t NoteGroupHoldFlag;

// While set, analysis runs never move to the long-drum-run layer (NoteGroupCreateFromAnalysis).
extern bool DrumLayerMoveSuppressed;

// ---- Lookups. A track record may be null (nothing found). ----

// The node with that id in the track's group list, or null (always for id 0 or a null track).
NoteGroupNode* NoteGroupFind(DLTrack* track, uint32_t groupId);

// False when the note's group id is 0; true at once when its cached node is set; otherwise looks the
// id up and caches the node (true), or clears the note's group id (false) when no group has it.
bool DLNoteResolveGroup(DLTrack* track, DLNote* note);
// The same for a group's parent id and parent node.
bool NoteGroupResolveParent(DLTrack* track, NoteGroupNode* node);

// The smallest id >= max(start + 1, 1) (unsigned arithmetic: start 0xffffffff gives 1) that no group
// of the track (-1 = current) uses; 0xffffffff for a bad track.
uint32_t NoteGroupNewId(uint32_t start, int32_t track);

// Id of the outermost group above (or equal to) id; 0 when id names no group.
uint32_t NoteGroupRoot(DLTrack* track, uint32_t groupId);
// The outermost node above (or equal to) id, null when id names no group; *depth (may be null) gets the
// number of groups enclosing id.
NoteGroupNode* NoteGroupDepth(DLTrack* track, uint32_t groupId, uint32_t* depth);
// Whether ancestor encloses id (strictly).
bool NoteGroupIsInside(DLTrack* track, uint32_t groupId, uint32_t ancestor);
// Walks up from id; *found (may be null; left alone when none) gets each selected group met, so the
// outermost selected one wins. Returns the last node reached (the outermost), null for a bad id.
NoteGroupNode* NoteGroupOutermostSelected(DLTrack* track, uint32_t groupId, NoteGroupNode** found);
// Whether a group on the chain from id upward (from its parent with skipFirst) is selected.
bool NoteGroupChainSelected(DLTrack* track, uint32_t groupId, bool skipFirst);
bool NoteGroupNodeChainSelected(DLTrack* track, NoteGroupNode* node, bool skipFirst);
// Whether any group of the track is selected.
bool NoteGroupsAnySelected(DLTrack* track);
// Whether the note's group exists and is selected.
bool NoteGroupIsSelected(DLTrack* track, DLNote* note);
// Notes of the group, nested groups counted recursively; 0 for an id that names no group.
uint32_t NoteGroupNoteCount(DLTrack* track, uint32_t groupId);
// Whether note index `note` of list 0 is in the group or one of its nested groups.
bool NoteGroupContainsNote(DLTrack* track, uint32_t groupId, uint32_t note);
// Notes a and b (indexes of list 0 of track, -1 = current) are both grouped and share a group, or b
// lies inside the outermost group of a.
bool NotesShareGroup(uint32_t noteA, uint32_t noteB, int32_t track);
// Widens *earliest / *latest to the placement start and end of every note of the group, recursively
// (an earliest start below 0 counts as unset).
void NoteGroupExtent(DLTrack* track, NoteGroupNode* node, float* earliest, float* latest);
// The note's group with its extent in *earliest / *latest (both set to -1 first). With drumRun, only
// when the group's direct members are all percussion notes whose bodies lie on one layer and span at
// most 5.0 s; else null. note: an index of list 0 of track (-1 = current).
NoteGroupNode* NoteGroupExtentForNote(uint32_t note, float* earliest, float* latest, bool drumRun, int32_t track);
// Whether some note of the group (recursively) is visible and, with lockTest, not on a locked layer.
bool NoteGroupAnyVisible(int32_t track, NoteGroupNode* node, bool lockTest);
// Whether some note of the group (recursively) is not on a locked layer (lockTest false: any note).
bool NoteGroupAnyUnlocked(int32_t track, NoteGroupNode* node, bool lockTest);

// ---- Edits. ----

// Groups the notes of the set (and the selected groups of its track) into a new group inside their
// common parent. An empty set takes the notes of its time range ([0, 999999] when unset). Refusals are
// shown in the status line and change nothing: "All selected notes and groups must be within the same
// group", "Groups cannot be nested any deeper", "It is not possible to group with partially selected
// groups"; exactly one whole group and no loose note creates nothing silently. The new node gets
// extraFlags, the selected bit when the set is the selection, the id NoteGroupNewId(startId) and a
// copy of at most 255 characters of name (null: unnamed). Returns the new node, or null.
NoteGroupNode* NoteGroupCreate(NoteSet* set, uint16_t extraFlags, uint32_t startId, const char16_t* name);

// Groups the runs of percussion notes from index `from` on that share an analysis chain id (the next
// note starting within 0.1 s of the run's end). Runs that may still grow (end above timeLimit - 1.0 s,
// timeLimit >= 0) are left alone; a run of one note loses its chain id. With drumLayerTest, a run on
// layer 32 spanning more than 0.5 s without a partial below 500 Hz moves to layer 33.
void NoteGroupCreateFromAnalysis(int32_t track, uint32_t from, uint32_t drumLayerTest, float timeLimit);

// Dissolves the groups of the set's notes and the selected groups (outermost selected ones first),
// moving notes and nested groups up one level. allLevels repeats until nothing is left to dissolve.
void NoteGroupUngroup(NoteSet* set, uint32_t allLevels);

// Appends note index `note` to group groupId of the track and makes it the note's group. Nothing for an
// unknown group or bad note. Returns whether it was added.
bool NoteGroupAddNote(uint32_t groupId, uint32_t note, int32_t track);
// Takes the note out of its group. keepSlot leaves a kGroupMemberRemoved slot (no pruning); otherwise
// the slot is closed and empty groups are pruned. The note's group id becomes 0.
void NoteGroupRemoveNote(uint32_t note, int32_t track, uint32_t keepSlot);
// Deletes group id: its members lose their group (dissolve: only those whose group is this node), the
// reference leaves the parent, the node is freed. Nothing for an unknown id.
void NoteGroupDelete(DLTrack* track, uint32_t groupId, uint32_t dissolve);
// The invariants of the track's group list, for asserts around the operations that change it (and for
// tests): the list ends (no node is reached twice); ids are unique and never 0; a node that counts
// members has a member array; a parent id is 0 or names another node of the list, and following
// parent ids always reaches 0 (no group encloses itself); a cached parent is null or that node.
// True when every one holds, and for a null track. Reads only; O(groups x depth). Main thread, or with
// the edit lock held.
bool NoteGroupTreeIsValid(const DLTrack* track);

// Frees every node of the track's group list and empties the list. Null is allowed. Edit lock held.
void NoteGroupsFreeAll(DLTrack* track);

// Removes every note group of the track (a track index; nothing for an invalid one): NoteGroupsFreeAll
// under the edit lock, which it takes.
void DLRemoveTrackGroups(int32_t track);

// Frees the nodes of a list already detached from its track (members, names, effect lists), touching
// no note: for a reader that replaces a track's tree while keeping the group ids its notes carry.
void NoteGroupsFreeDetached(NoteGroupNode* head);

// Drops the kGroupMemberRemoved slots of groups marked kGroupHasRemoved, then prunes empty groups.
void NoteGroupsCompact(int32_t track);
// Deletes groups left without members (and, in turn, groups emptied by that), unless the hold flag is
// set.
void NoteGroupsPruneEmpty(int32_t track);
// Brackets an edit that removes many notes: emptied groups survive until the release, which prunes.
void NoteGroupsHoldEmpty(int32_t track);
void NoteGroupsReleaseEmpty(int32_t track);

// After notes were inserted (delta > 0) or removed (delta < 0) at index from: note members >= from move
// by delta; with delta < 0 members in [from + delta, from) are removed (gaps closed) and groups left
// empty are deleted unless the hold flag is set. Group references and removed slots stay. track: a
// track index; nothing for an invalid one.
void NoteGroupsShiftIndexes(uint32_t track, uint32_t from, int32_t delta);
// Exchanges note members a and b in every group, then sorts every group's members.
void NoteGroupsSwapNoteIndexes(int32_t track, uint32_t a, uint32_t b);
// The name the note index upkeep calls: NoteGroupsSwapNoteIndexes.
void NoteGroupsSwapIndexes(uint32_t track, uint32_t a, uint32_t b);
// Every note member m below tableCount becomes oldToNew[m]; members are then re-sorted, except in the
// tracks of built-in Sound Palette Feps.
void NoteGroupsRemapIndexes(uint32_t track, const uint32_t* oldToNew, uint32_t tableCount);
// The same over a map of one entry per note of the track's list 0.
void NoteGroupsRemapNoteIndexes(int32_t track, const uint32_t* map);
// Sorts the members ascending (note indexes first, then group references).
void NoteGroupSortMembers(NoteGroupNode* node);

// ---- Copying groups with notes. Maps are malloc-family arrays the caller frees. ----

// A map of the groups (and their ancestors) of the set's notes, with new ids for destinationTrack.
// keepUnselected (same track only): unselected groups keep their ids. Null with *count 0 when the set
// holds no grouped note or memory fails.
NoteGroupMapEntry* NoteGroupMapFromNoteSet(NoteSet* set, uint32_t* count, int32_t destinationTrack,
                                           uint32_t keepUnselected);
// The same over copied notes, with group records from NoteGroupsCopySelected.
NoteGroupMapEntry* NoteGroupMapFromNotes(const DLNote* notes, uint32_t n, uint32_t* count, int32_t destinationTrack,
                                         const NoteGroupCopy* groups, uint32_t groupCount);
// Copies of the selected groups of the current track (malloc-family array; null with *count 0 when none).
NoteGroupCopy* NoteGroupsCopySelected(uint32_t* count);
// Puts note index `note` of the destination track's list 0, which still carries its old group id,
// into the copied group of the map (made with its parent chain when missing). A note with no group or
// an unmapped group is left ungrouped. groups: the copied group records when the source groups are not
// in sourceTrack (null: look them up in sourceTrack). Returns whether the note was grouped.
bool NoteGroupJoinCopiedNote(uint32_t note, const NoteGroupMapEntry* map, uint32_t mapCount, int32_t sourceTrack,
                             int32_t destinationTrack, const NoteGroupCopy* groups, uint32_t groupCount);
// Marks the old and new group of every entry as changed in the track.
void NoteGroupMapMarkChanged(const NoteGroupMapEntry* map, uint32_t count, int32_t track);

// ---- Selection. ----

// Selects the group: sets its selected bit and adds every note of it (recursively) to set (null = the
// selection). A note already there is skipped (alreadySelectedTest: by its selected mark, else by a
// search of the set from its end), and, unless skipLockTest, a note on a locked layer. The set grows by
// 16 slots when full; a failed growth stops the walk (false). Added notes get their selected mark and
// widen *earliest / *latest (may be null). track: -1 = current.
bool NoteGroupSelectMembers(int32_t track, NoteGroupNode* node, float* earliest, float* latest, NoteSet* set,
                            uint32_t alreadySelectedTest, uint32_t skipLockTest);
// Clears the selected bit of the node and its subgroups and takes their notes out of the selection.
void NoteGroupDeselect(DLTrack* track, NoteGroupNode* node);
// Clears the selected bit of every group of the track.
void NoteGroupsDeselectAll(int32_t track);
// Deselects every selected group none of whose notes is off a locked layer.
void NoteGroupsDeselectLocked(int32_t track);

// ---- Changed marks. ----

// Sets kGroupChanged on every group of the track.
void NoteGroupsMarkChanged(int32_t track);
// Sets kGroupChanged on the node and every enclosing group.
void NoteGroupMarkChangedUp(DLTrack* track, NoteGroupNode* node);
