// Splitting a note set's notes at one time (see note_set_time_split.h). Main thread.
#include "document/notes/note_set_time_split.h"

#include <cassert>
#include <cstdlib>

#include "document/selection/edit_lock.h"
#include "document/notes/note_access.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_track.h"
#include "document/notes/note_sorting.h"
#include "document/notes/note_splitting.h"
#include "document/selection/range_edit_hooks.h"
#include "document/selection/saved_selection.h"
#include "document/tracks/track_table.h"

namespace {

// Cuts a set's notes at one time and keeps the notes of one side. A dry run only counts or records
// the notes to be cut. A real run first builds a map of copied groups, then walks the set,
// splitting notes, marking dropped entries and moving later-side notes into the copies.
// Compaction, group clean-up and sorting follow the walk, because it works by position and note
// index.
constexpr float kTimeTolerance = 0.001f;

// Moves note `note` (split off, or on the far side of t) from its group into the group's copy in the
// map, leaving a removed slot behind in the old group.
void MoveToCopiedGroup(int32_t track, uint32_t note, const NoteGroupMapEntry* map, uint32_t mapCount) {
    DLTrack* record = &DLTracks[track];
    const uint32_t oldId = record->noteLists[0].notes[note].groupId;
    if (oldId == 0 || NoteGroupRoot(record, oldId) == 0) return;
    NoteGroupNode* group = NoteGroupFind(record, oldId);
    // When the note cannot join the copy, the old group is left untouched, so the note does not
    // lose its membership.
    if (group == nullptr || !NoteGroupJoinCopiedNote(note, map, mapCount, track, track, nullptr, 0)) return;
    for (uint32_t m = 0; m < group->memberCount; ++m) {
        if (group->members[m] == note) {
            // The slot is marked rather than closed up; NoteGroupsCompact runs once after the
            // whole walk.
            group->members[m] = kGroupMemberRemoved;
            break;
        }
    }
    group->flags |= kGroupChanged | kGroupHasRemoved;
}

// Marks the entry of the set (with dropFromSet) and the note's entry in the selection removed.
void DropEntry(NoteSet* set, uint32_t k, NoteSet* selection, int32_t track, uint32_t note, bool dropFromSet) {
    if (dropFromSet) set->indexes[k] = kNoteSetCompactMark;
    if (selection != nullptr && NoteSetContains(selection, note, -1, nullptr, 0)) {
        NoteSetRemoveNote(selection, static_cast<uint32_t>(track), note, true);
    }
}

}  // namespace

uint32_t NoteSetSplitAtTime(NoteSet* set, bool keepBefore, bool dropFromSet, int32_t* counter,
                            UndoChangeSet* changeSet, float t) {
    assert(MutexHeldByThisThread(&EditMutex));
    if (t < 0.0f) return 1;
    const int32_t track = DLTargetTrack(set);
    if (track < 0 || static_cast<uint32_t>(track) >= DLNumTracks) return 0;
    NoteSet* selection = NoteSelectionOfTrack(track);
    // Avoids handling the same set twice and skips pointless searches of an empty selection.
    if (selection == set || (selection != nullptr && selection->count == 0)) selection = nullptr;
    const bool dryRun = counter != nullptr || changeSet != nullptr;
    uint32_t mapCount = 0;
    // A null map, as in a dry run, turns off the group steps below.
    NoteGroupMapEntry* map = dryRun ? nullptr : NoteGroupMapFromNoteSet(set, &mapCount, track, 0);

    for (uint32_t k = 0; k < set->count; ++k) {
        const uint32_t note = set->indexes[k];
        const DLNoteList& list = DLTracks[track].noteLists[0];
        if (note >= list.count) continue;
        const DLNote& record = list.notes[note];
        // With a time step of 0.010 s tol is 0.009, so at t = 2.0 a note is cut only if it starts
        // before 1.991 and ends after 2.009. A note from 1.995 to 3.0 counts as wholly after t,
        // and one from 1.0 to 2.005 as wholly before.
        const float tol = DLNoteTimeStep(&record, track) - kTimeTolerance;
        const float s = record.placementStart;
        const float e = record.placementEnd;
        if (s < t - tol && e > t + tol) {
            if (dryRun) {
                RangeEditAddToChangeSet(changeSet, track, note);
                // Adds to the caller's value without resetting it, so the counter must be
                // initialised beforehand.
                if (counter != nullptr) ++*counter;
                continue;
            }
            DLSplitNote(2, static_cast<int32_t>(note), kSplitNoLock, track, kSplitInPlace, kSplitSnap,
                        kSplitRoundNearest, t);
            // The later part is addressed as note + 1. The entry is moved on to it only if it
            // still names the earlier part.
            if (!keepBefore && set->indexes[k] == note) set->indexes[k] = note + 1;
            // The later part joins the copied group whichever side is kept, so old groups stand
            // for the time before t and copies for the time after.
            if (map != nullptr) MoveToCopiedGroup(track, note + 1, map, mapCount);
        } else if (s < t - tol) {
            if (!dryRun && !keepBefore) DropEntry(set, k, selection, track, note, dropFromSet);
        } else if (!dryRun) {
            if (keepBefore) DropEntry(set, k, selection, track, note, dropFromSet);
            if (map != nullptr) MoveToCopiedGroup(track, note, map, mapCount);
        }
    }
    if (dryRun) return 1;

    NoteSetCompact(set);
    // The selection may be null here, which NoteSetCompact accepts.
    NoteSetCompact(selection);
    NoteGroupsCompact(track);
    if (map != nullptr) {
        NoteGroupMapMarkChanged(map, mapCount, track);
        if (dropFromSet) {
            // The groups on the dropped side lose their members to the kept side's groups.
            for (uint32_t m = 0; m < mapCount; ++m) {
                // Keeping the earlier side dissolves the copies (newId); keeping the later side
                // dissolves the originals (oldId).
                NoteGroupDelete(&DLTracks[track], keepBefore ? map[m].newId : map[m].oldId, 1);
            }
        }
        std::free(map);
    }
    // Sorting can change note indexes, so it waits until the steps that rely on them are done.
    DLSortNotes(0, track, 1, 0, 0, false);
    return 1;
}
