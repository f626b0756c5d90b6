// The selection's time range following its notes (see selection_range.h).
#include "document/selection/selection_range.h"

#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "document/tracks/track_table.h"

// Stretches the selection's time range over its notes on the current track and switches the
// selection to time-range mode. An unset range is first seeded from one note, then a loop over the
// set widens it. The loop never shrinks anything, so without reset a range already wider than the
// notes keeps its width.
void SelectionRangeFromNotes(bool reset) {
    NoteSet* set = NoteSelectionSet;
    if (set == nullptr) return;
    if (reset) {
        set->start = set->end = -1.0f;
        SelectionByTimeRange = false;
    }
    const DLTrack* record = DLTrackRecord(-1);
    if (record != nullptr) {
        const DLNoteList& list = record->noteLists[0];
        // Seeding is needed because the widening below cannot replace an unset start: with start
        // -1 and a note at 3, the test 3 < -1 fails and the start would stay at -1.
        const bool unset = set->start < 0.0f || set->end < 0.0f;
        if (unset && set->count > 0 && set->indexes[0] < list.count) {
            set->start = list.notes[set->indexes[0]].placementStart;
            set->end = list.notes[set->indexes[0]].placementEnd;
        }
        for (uint32_t i = 0; i < set->count; ++i) {
            const uint32_t index = set->indexes[i];
            if (index >= list.count) continue;
            const DLNote& note = list.notes[index];
            if (note.placementStart < set->start) set->start = note.placementStart;
            if (note.placementEnd > set->end) set->end = note.placementEnd;
        }
    }
    SelectionByTimeRange = true;
}
