// Reversing blocks of notes (see range_reverse.h). Main thread.
#include "document/selection/range_reverse.h"

#include <algorithm>
#include <cassert>

#include "document/timing/bar_ranges.h"
#include "document/selection/edit_lock.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "document/notes/note_set_track.h"
#include "document/notes/note_splitting.h"
#include "document/selection/range_edit_hooks.h"
#include "document/notes/slice_editing.h"
#include "document/tracks/track_table.h"

namespace {

// Lines this close after the block's start belong to the bar in front of it and stay.
constexpr float kMirrorStartGap = 0.002f;

// NoteSetReverse in time of the visible notes of [start, end) of the track.
uint32_t ReverseCollected(int32_t track, float start, float end) {
    // The seventh argument is false here, so hidden notes stay out of the set and keep their
    // times.
    const uint32_t temporary = NoteSetCollectInTimeRange(static_cast<uint32_t>(track), false, false, 0, false, false,
                                                         false, false, nullptr, 0, start, end);
    if (temporary == kNoteSetNoId) return 0;
    // The result is held back so that the temporary set is removed whether the reversal succeeds
    // or not.
    const uint32_t result = NoteSetReverse(temporary, true);
    NoteSetRemove(temporary);
    return result;
}

}  // namespace

uint32_t NoteSetReverse(uint32_t setId, bool inTime) {
    assert(MutexHeldByThisThread(&EditMutex));
    NoteSet* set = NoteSetFind(setId);
    const int32_t track = DLTargetTrack(set);
    if (track < 0 || static_cast<uint32_t>(track) >= DLNumTracks) return 0;
    // The cut comes before the loops because a note reaching over an edge would be mirrored to a
    // place outside the block. The set's count and indexes are read only after it.
    NoteSetSplitAtRange(set, true, true, false, 0, nullptr, true);
    DLTrack& record = DLTracks[track];
    DLNoteList& list = record.noteLists[0];
    for (uint32_t k = 0; k < set->count; ++k) {
        const uint32_t index = set->indexes[k];
        if (index >= list.count) continue;
        // The undo step needs the note as it was, so logging precedes both the reversal of the
        // body and the new times below.
        RangeEditLogNote(track, index);
        NoteReverseSlices(index, -1, -1, nullptr, track);
    }
    if (!inTime) return 1;

    const float start = set->start;
    const float end = set->end;
    for (uint32_t k = 0; k < set->count; ++k) {
        const uint32_t index = set->indexes[k];
        if (index >= list.count) continue;
        DLNote& note = list.notes[index];
        // The old start is kept because note.start is overwritten before the new end is worked out
        // from it. In a range of 10 to 14, a note at 11 to 12 gets 14 - (12 - 10) = 12 and 14 -
        // (11 - 10) = 13, so its length is unchanged.
        const float oldStart = note.start;
        note.start = end - (note.end - start);
        note.end = end - (oldStart - start);
        RangeEditApplyTimeEffects(&note, track);
    }
    int32_t first = 0;
    int32_t last = 0;
    DLBarLinesInsideRange(track, &first, &last, start + kMirrorStartGap, end);
    // A negative last means that no line lies inside; otherwise last is inclusive, as the loop
    // bound shows.
    if (last >= 0) {
        first = std::max(first, 0);
        for (int32_t i = first; i <= last; ++i) {
            float& line = record.tables->barLineTimes[i];
            line = end - (line - start);
        }
        // Mirroring turns the order of the lines round: in 10 to 14, lines at 11 and 12 become 13
        // and 12. Sorting the same index span makes the times ascend again.
        DLSortBarLines(track, first, last);
    }
    return 1;
}

uint32_t TimeRangeReverse(uint32_t setId) {
    const NoteSet* set = NoteSetFind(setId);
    const int32_t track = DLTargetTrack(set);
    if (track < 0 || static_cast<uint32_t>(track) >= DLNumTracks) return 0;
    // Only the range's times are passed on; the notes come from a fresh collection, not from this
    // set's own indexes.
    return ReverseCollected(track, set->start, set->end);
}

uint32_t BarRangeReverse(int32_t track, uint32_t first, uint32_t last) {
    const int32_t t = DLResolveTrack(track);
    float start = 0.0f;
    float end = 0.0f;
    // The track is tested first, so the bars are not measured for an invalid one.
    if (t < 0 || DLBarRangeTimes(t, first, last, &start, &end, false, 0.0f) == 0) return 0;
    return ReverseCollected(t, start, end);
}
