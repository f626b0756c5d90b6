// Selecting the notes of a time span (see select_all_notes.h). Main thread.
#include "editor/select_all_notes.h"

#include "document/note_set.h"
#include "document/note_set_collect.h"
#include "document/selection.h"
#include "document/track_table.h"
#include "editor/edit_modes.h"

// Collects the current track's notes that overlap the span into a temporary note set, adds them
// one by one to the live selection, then drops the set and sorts once.
void SelectAllNotes(bool /*keepBand*/, float start, float end) {
    NoteSet* selection = NoteSelectionSet;
    if (DLCurrentTrack < 0 || selection == nullptr) return;
    const bool percussionOnly = EditMode == kEditModeUnpitched;
    const uint32_t id = NoteSetCollectInTimeRange(static_cast<uint32_t>(DLCurrentTrack), false, false, 0, percussionOnly,
                                                  false, false, false, nullptr, 0, start, end);
    const NoteSet* found = NoteSetFind(id);
    if (found == nullptr) return;
    // Saved here and written back last, so nothing NoteSelect or the sort does to the range
    // remains.
    const float rangeStart = selection->start;
    const float rangeEnd = selection->end;
    for (uint32_t i = 0; i < found->count; ++i) {
        NoteSelect(found->indexes[i], nullptr, nullptr, true, false, false, kSelectOptionsPlain);
    }
    // Must follow the loop, which still reads found.
    NoteSetRemove(id);
    NoteSelectionSort(0, false);
    selection->start = rangeStart;
    selection->end = rangeEnd;
}
