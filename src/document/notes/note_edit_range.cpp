// The edit range of the selection (see note_edit_range.h). Main thread.
#include "document/notes/note_edit_range.h"

#include "document/timing/bar_lines.h"
#include "document/selection/bar_selection.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_track.h"
#include "document/tracks/track_table.h"

void BarSelectionExtent(uint32_t* lowest, uint32_t* highest) {
    const uint32_t* bars = ViewSelectedBars;
    const uint32_t count = ViewSelectedBarCount;
    uint32_t lo = 0;
    uint32_t hi = 0;
    for (uint32_t k = 0; k < count; ++k) {
        if (k == 0 || bars[k] < lo) lo = bars[k];
        if (k == 0 || bars[k] > hi) hi = bars[k];
    }
    *lowest = lo;
    *highest = hi;
}

uint32_t NoteEditRange(float* start, float* end, bool effectNodeEdited, const NoteSet* set) {
    float first = -1.0f;
    float last = -1.0f;
    uint32_t kind = kEditRangeNone;
    if (set == nullptr) set = NoteSelectionSet;
    if (effectNodeEdited) {
        kind = kEditRangeEffectNode;
    } else if (set != nullptr && set->count > 0) {
        const DLTrack* record = DLTrackRecord(DLTargetTrack(set));
        const uint32_t noteCount = record != nullptr ? record->noteLists[0].count : 0;
        float earliest = 0.0f;
        bool any = false;
        for (uint32_t k = 0; k < set->count; ++k) {
            // Indexes past the end of the target track's list are passed over, as is the whole set
            // when the track has no record.
            if (set->indexes[k] >= noteCount) continue;
            const DLNote& note = record->noteLists[0].notes[set->indexes[k]];
            if (!any || note.placementStart < earliest) earliest = note.placementStart;
            if (!any || note.placementEnd > last) last = note.placementEnd;
            any = true;
        }
        if (!any) last = -1.0f;
        // Notes at 1.0 to 2.0 and 0.5 to 1.5 give 0.5 and 2.0. When no index was usable both times
        // stay -1 though the kind is still kEditRangeNotes.
        if (last >= 0.0f) first = earliest;
        kind = kEditRangeNotes;
    } else if (ViewSelectedBarCount > 0) {
        uint32_t lo = 0;
        uint32_t hi = 0;
        BarSelectionExtent(&lo, &hi);
        first = DLBarLineTime(lo, -1);
        last = DLBarLineTime(hi, -1);
        kind = kEditRangeNotes;
    } else if (set != nullptr && set->end >= 0.0f) {
        first = set->start;
        last = set->end;
        kind = kEditRangeTime;
    }
    if (start != nullptr) *start = first;
    if (end != nullptr) *end = last;
    return kind;
}
