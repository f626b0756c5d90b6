// Notes in order of placement start (see notes_in_start_order.h). Keeps no state.
#include "document/notes/notes_in_start_order.h"

#include <algorithm>
#include <cstdlib>

#include "document/analysis/input_activity.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"

uint32_t* NotesInStartOrder(int32_t track, bool forced, bool limit, const NoteSet* set, uint32_t* count) {
    (void)forced;
    if (count != nullptr) *count = 0;
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return nullptr;
    const DLNoteList& list = record->noteLists[0];
    const uint32_t n = set != nullptr ? set->count : list.count;
    if (n == 0) return nullptr;
    auto* indexes = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * n));
    if (indexes == nullptr) return nullptr;

    uint32_t sorted = n;
    if (set != nullptr) {
        std::copy(set->indexes, set->indexes + n, indexes);
    } else {
        for (uint32_t i = 0; i < n; ++i) indexes[i] = i;
        // Notes a recording appends arrive in their own order and stay behind the sorted ones.
        if (limit && InputRecordingFirstNote >= 0) sorted = std::min(n, static_cast<uint32_t>(InputRecordingFirstNote));
    }
    // An entry naming no note of the list sorts last.
    const auto startOf = [&list](uint32_t index) {
        return index < list.count ? list.notes[index].placementStart : 3.4e38f;
    };
    std::stable_sort(indexes, indexes + sorted,
                     [&startOf](uint32_t a, uint32_t b) { return startOf(a) < startOf(b); });
    if (count != nullptr) *count = n;
    return indexes;
}
