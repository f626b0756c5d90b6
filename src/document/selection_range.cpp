// The selection's time range following its notes (see selection_range.h).
#include "document/selection_range.h"

#include "document/note_record.h"
#include "document/note_set.h"
#include "document/track_table.h"

// Widens the selection's stored time range, note by note, until it covers the placement spans of
// its notes on the current track. A negative start or end counts as unset and takes the first
// valid note's value. From an unset range, notes at 3 to 4 and 1 to 2 give 1 to 4.
void SelectionRangeFromNotes() {
    NoteSet* set = NoteSelectionSet;
    const DLTrack* record = DLTrackRecord(-1);
    if (set == nullptr || record == nullptr) return;
    const DLNoteList& list = record->noteLists[0];
    for (uint32_t i = 0; i < set->count; ++i) {
        const uint32_t index = set->indexes[i];
        if (index >= list.count) continue;
        const DLNote& note = list.notes[index];
        if (set->start < 0.0f || note.placementStart < set->start) set->start = note.placementStart;
        if (set->end < 0.0f || note.placementEnd > set->end) set->end = note.placementEnd;
    }
}
