// Re-timing a whole track (see track_time_effects.h). Main thread.
#include "document/tracks/track_time_effects.h"

#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/notes/note_sorting.h"
#include "document/selection/range_edit_hooks.h"
#include "document/tracks/track_table.h"

void DLTrackApplyTimeEffectsFrom(float fromSeconds, int32_t track) {
    const int32_t resolved = DLResolveTrack(track);
    if (resolved < 0) return;
    DLNoteList& list = DLTracks[resolved].noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        // With fromSeconds 2.0, a note placed at 1.9995 is still re-timed, while one at 1.998
        // keeps its placement.
        if (list.notes[i].placementStart + 0.001f >= fromSeconds) RangeEditApplyTimeEffects(&list.notes[i], resolved);
    }
    // Sorting waits until the loop ends, since reordering the list midway could make i skip or
    // repeat notes.
    DLSortNotes(0, resolved, 0, 0, 0, true);
}
