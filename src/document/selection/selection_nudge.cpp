// Moving the selection along the time axis (see selection_nudge.h). Main thread.
#include "document/selection/selection_nudge.h"

#include <algorithm>

#include "document/document_changes.h"
#include "document/feps/fep_view_hooks.h"
#include "document/notes/note_command_hooks.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_track.h"
#include "document/notes/note_sorting.h"
#include "document/selection/range_edit_hooks.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"

// Measures distances to the grid and shifts the selection in time. SnapDelta changes nothing in
// the selection; it returns a signed distance, the form of offset that NudgeSelection takes.
// NudgeSelection treats an empty set as a range or point and changes just its start and end. With
// notes it rewrites their records between the edit brackets, then brings the range, note order,
// extent, video position and images into line.
float SnapDelta(int32_t direction, float time) {
    if (time == kSnapSelectionStart) time = NoteSelectionSet != nullptr ? NoteSelectionSet->start : 0.0f;
    float snapped = time;
    NoteCommandSnapTimeToGrid(&snapped, direction);
    return snapped - time;
}

void NudgeSelection(float offset) {
    NoteSet* set = NoteSelectionSet;
    if (offset == 0.0f || set == nullptr) return;
    if (set->count == 0) {
        // A negative end marks a range that is not set, so there is nothing to move.
        if (set->end < 0.0f) return;
        // A range of 2 to 5 nudged by 0.25 becomes the point 5; the next nudge by 0.25 moves that
        // point to 5.25.
        if (set->end - set->start > 0.0f) {
            // A range collapses to the edge the move points to.
            const float edge = offset >= 0.0f ? set->end : set->start;
            set->start = set->end = edge;
            return;
        }
        set->start += offset;
        set->end += offset;
        NoteCommandScrollToTime(set->start, set->end);
        FepViewSeekVideo(set->start);
        return;
    }
    // The whole move is refused before a note is touched: start 0.2 with offset -0.25 would give
    // -0.05.
    if (set->start + offset < 0.0f) return;

    const int32_t track = DLTargetTrack(set);
    if (NoteCommandBeginApplyingEdits(set)) {
        DLTrack* record = DLTrackRecord(track);
        if (record != nullptr) {
            DLNoteList& list = record->noteLists[0];
            for (uint32_t k = 0; k < set->count; ++k) {
                if (set->indexes[k] >= list.count) continue;
                DLNote& note = list.notes[set->indexes[k]];
                note.start += offset;
                note.end += offset;
                // The sorted times take the same offset as the plain ones, so the distance between
                // the two pairs is kept.
                note.sortedStart += offset;
                note.sortedEnd += offset;
                RangeEditApplyTimeEffects(&note, track);
            }
        }
        NoteCommandEndApplyingEdits(set);
    }
    set->start += offset;
    set->end += offset;
    NoteCommandScrollToTime(set->start, set->end);
    // Sorting waits until the loop has finished, because the loop reaches notes by index and a
    // reordered list would put other notes at those indexes.
    if (track >= 0) DLSortNotes(0, track, 0, 0, 0, true);
    DLCurrentTrackRecomputeExtent();
    FepViewSeekVideo(std::max(0.0f, set->start));
    AnnounceDocumentChange({DocumentChange::NoteImagesStale});
}
