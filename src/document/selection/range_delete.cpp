// Deleting blocks of notes with or without their time (see range_delete.h). Main thread.
#include "document/selection/range_delete.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "document/timing/bar_ranges.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_list_queries.h"
#include "document/notes/note_deletion.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "document/notes/note_set_track.h"
#include "document/notes/note_splitting.h"
#include "document/selection/range_edit_hooks.h"
#include "document/script_index_notices.h"
#include "document/timing/time_shifting.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"

namespace {

constexpr float kTimeTolerance = 0.001f;

// The Fep id that makes the undo log find the track's own document.
constexpr uint32_t kOwnFepId = 0x7FFFFFFF;

// Drops the set's first entry (one that names no note), so a deletion loop always ends.
void DropFirstEntry(NoteSet* set) {
    std::memmove(&set->indexes[0], &set->indexes[1], sizeof(uint32_t) * (set->count - 1));
    --set->count;
}

// Deletes the notes of a set sorted ascending, closing the gaps in one pass over the list. Each note is
// logged, released and shifted out of every stored index by DLDeleteNote (without removing its record);
// as the stored indexes already count the earlier deletions, the list is kept so that a note's index
// names its record when it is handed over: the notes kept so far are packed at the front and the note
// to delete is brought to the front of the gap behind them. The list's count drops at the end, one
// DLRemoveNote per deleted note.
void DeleteSortedSetNotes(NoteSet* set, int32_t track) {
    DLNoteList& list = DLTracks[track].noteLists[0];
    const uint32_t count = list.count;
    uint32_t deleted = 0;  // notes deleted so far: a stored index i at or after `write` names record i + deleted
    uint32_t write = 0;    // records before it are packed
    uint32_t read = 0;     // records from it on are untouched
    while (set->count > 0) {
        const uint32_t index = set->indexes[0];
        const uint32_t at = index + deleted;
        if (index < write || at >= count) {
            DropFirstEntry(set);
            continue;
        }
        const uint32_t kept = at - read;
        if (write != read) {
            if (kept > 0) std::memmove(static_cast<void*>(list.notes + write), list.notes + read, sizeof(DLNote) * kept);
            const uint32_t slot = write + kept;
            list.notes[slot] = list.notes[at];
            // The places left behind that nothing moved onto are cleared, so no body or notation list is
            // ever named by two records.
            const uint32_t staleFrom = std::max(read, slot + 1);
            std::memset(static_cast<void*>(list.notes + staleFrom), 0, sizeof(DLNote) * (at + 1 - staleFrom));
        }
        write += kept;
        read = at + 1;
        // The deletion shifts every stored index, which drops this one from the set.
        DLDeleteNote(write, track, kOwnFepId, 0, false);
        DLNoteFreeNotation(&list.notes[write]);
        ++deleted;
    }
    if (deleted == 0) return;
    if (read < count && write != read) {
        std::memmove(static_cast<void*>(list.notes + write), list.notes + read, sizeof(DLNote) * (count - read));
    }
    for (uint32_t k = 0; k < deleted; ++k) DLRemoveNote(static_cast<uint32_t>(track), 0);
}

// Removes the bar lines the deleted time held and closes that time.
void RemoveTime(int32_t track, float start, float end) {
    DLTrack& record = DLTracks[track];
    int32_t first = 0;
    int32_t last = 0;
    DLBarLinesInsideRange(track, &first, &last, start, end);
    if (last != kNoInnerLine) {
        ScriptShiftBarIndices(FepIdOfTrack(track), static_cast<uint32_t>(first + 1), -(last - first + 1));
    }
    // The first inner line stays and ends the bar before the range; the lines after it up to the one
    // that follows the range's last inner line go, so the bar after the range follows it.
    const int32_t lastGone = std::min(static_cast<int32_t>(record.barCount) - 1, last + 1);
    if (first < lastGone) {
        const uint32_t from = static_cast<uint32_t>(first + 1);
        const uint32_t gone = static_cast<uint32_t>(lastGone - first);
        float* lines = record.tables->barLineTimes;
        std::memmove(&lines[from], &lines[from + gone], sizeof(float) * (record.barCount - from - gone));
        record.barCount -= gone;
    }
    // The kept first line (or the start time) ends the bar before the range. It can lie later than the
    // range's start only when the range does not begin on a bar line; it then moves to the range's start,
    // or the lines that close up behind it would come before it.
    if (first != static_cast<int32_t>(record.barCount) && last != kNoInnerLine) {
        float& kept = first == kStartTimeLine ? record.startTime : record.tables->barLineTimes[first];
        kept = std::min(kept, start);
    }
    DLShiftTime(track, end, start - end);
    DLTrackUpdateFrameCount(track);
}

// Runs NoteSetDelete (with time, split option 1) on the visible notes of [start, end); withUndo stores
// one undo step of them first.
uint32_t DeleteCollected(int32_t track, float start, float end, bool withUndo) {
    const uint32_t temporary = NoteSetCollectInTimeRange(static_cast<uint32_t>(track), false, false, 0, false, false,
                                                         false, false, nullptr, 0, start, end);
    if (temporary == kNoteSetNoId) return 0;
    if (withUndo) RangeEditStoreSetUndo(NoteSetFind(temporary));
    const uint32_t result = NoteSetDelete(temporary, true, 1);
    NoteSetRemove(temporary);
    return result;
}

}  // namespace

uint32_t NoteSetDelete(uint32_t setId, bool removeTime, uint32_t splitOption) {
    assert(MutexHeldByThisThread(&EditMutex));
    NoteSet* set = NoteSetFind(setId);
    const int32_t track = DLTargetTrack(set);
    if (track < 0 || static_cast<uint32_t>(track) >= DLNumTracks) return 0;
    NoteSetSplitAtRange(set, true, true, false, splitOption, nullptr, true);
    if (NoteSetSortIndexes(set) == 1) {
        DeleteSortedSetNotes(set, track);
    } else {
        // Without the sorted order the notes go one at a time, each closing its gap at once.
        while (set->count > 0) {
            const uint32_t index = set->indexes[0];
            if (index >= DLTracks[track].noteLists[0].count) {
                DropFirstEntry(set);
                continue;
            }
            // The deletion shifts every stored index, which drops this one from the set.
            DLDeleteNote(index, track, kOwnFepId, 0, true);
        }
    }
    if (removeTime && set->end > set->start + kTimeTolerance) RemoveTime(track, set->start, set->end);
    assert(TrackTableIsValid());
    return 1;
}

uint32_t TimeRangeDelete(uint32_t setId, bool withUndo) {
    const NoteSet* set = NoteSetFind(setId);
    const int32_t track = DLTargetTrack(set);
    if (track < 0 || static_cast<uint32_t>(track) >= DLNumTracks) return 0;
    return DeleteCollected(track, set->start, set->end, withUndo);
}

uint32_t BarRangeDelete(int32_t track, uint32_t first, uint32_t last) {
    const int32_t t = DLResolveTrack(track);
    float start = 0.0f;
    float end = 0.0f;
    if (t < 0 || DLBarRangeTimes(t, first, last, &start, &end, false, 0.0f) == 0) return 0;
    return DeleteCollected(t, start, end, false);
}
