// The selection's time extent (see selection_extent.h). Main thread.
#include "document/selection/selection_extent.h"

#include <algorithm>

#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"

// Folds the placement times of the selected notes, read from note list 0 of the current track,
// into two local values and stores both only after the loop. With no track, no set or an empty set
// it returns early and the stored extent stays as it was.
void NoteSelectionUpdateExtent() {
    const DLTrack* record = DLTrackRecord(-1);
    NoteSet* selection = NoteSelectionSet;
    if (record == nullptr || selection == nullptr || selection->count == 0) return;
    const DLNoteList& list = record->noteLists[0];
    float start = 1.0e8f;
    float end = 0.0f;
    for (uint32_t i = 0; i < selection->count; ++i) {
        const uint32_t index = selection->indexes[i];
        if (index >= list.count) continue;
        start = std::min(start, list.notes[index].placementStart);
        end = std::max(end, list.notes[index].placementEnd);
    }
    selection->start = start;
    selection->end = end;
}
