// Deleting the selected notes (see selection_delete.h). Main thread, edit lock held.
#include "document/selection/selection_delete.h"

#include <cassert>
#include <utility>

#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/notes/note_deletion.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_track.h"
#include "document/notes/note_sorting.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/track_table.h"
#include "platform/key_codes.h"
#include "platform/key_state.h"

namespace {

// The Fep id that makes the undo log take the track's own document.
constexpr uint32_t kOwnFep = 0x7FFFFFFF;

// Sorts the set's indexes ascending by exchanging neighbours, as the command always has.
void ExchangeSort(NoteSet* set) {
    for (uint32_t pass = 0; pass + 1 < set->count; ++pass) {
        bool swapped = false;
        for (uint32_t k = 0; k + 1 < set->count - pass; ++k) {
            if (set->indexes[k] > set->indexes[k + 1]) {
                std::swap(set->indexes[k], set->indexes[k + 1]);
                swapped = true;
            }
        }
        if (!swapped) return;
    }
}

}  // namespace

void DeleteSelectedNotes(int32_t* lastIndex) {
    assert(MutexHeldByThisThread(&EditMutex));
    NoteSet* set = NoteSelectionSet;
    int32_t last = -1;
    const int32_t track = set != nullptr ? DLTargetTrack(set) : -1;
    if (track < 0 || DLTrackRecord(track) == nullptr) {
        if (lastIndex != nullptr) *lastIndex = last;
        return;
    }
    const uint32_t total = set->count;
    const bool showsProgress = total >= kDeleteProgressFromNotes;
    if (showsProgress) TrackCommandBeginProgress(u"Deleting Notes");
    ExchangeSort(set);

    DLNoteList& list = DLTracks[track].noteLists[0];
    const uint32_t noteCount = list.count;
    uint32_t deleted = 0;
    while (set->count > 0) {
        const uint32_t x = set->indexes[0];
        if (x >= noteCount - deleted) break;  // an index past the notes: nothing left to delete
        // Close the gap lazily: only the stretch up to x moves now, the rest on later passes.
        if (last >= 0) {
            const uint32_t stop = x < noteCount - 1 - deleted ? x : noteCount - 1 - deleted;
            for (uint32_t i = static_cast<uint32_t>(last); i <= stop; ++i) list.notes[i] = list.notes[i + deleted];
        }
        // Logged, released, renumbered (which drops x from every set) and freed; the record stays.
        DLDeleteNote(x, track, kOwnFep, 0, false);
        DLNoteFreeNotation(&list.notes[x]);
        ++deleted;
        if (showsProgress && deleted % 8 == 7) TrackCommandSetProgress(static_cast<int32_t>(deleted * 100 / total));
        last = static_cast<int32_t>(x);
        if (IsKeyDown(kVirtualKeyEscape, false) != 0) break;
    }
    if (last >= 0) {
        for (uint32_t i = static_cast<uint32_t>(last); i + deleted < noteCount; ++i) {
            list.notes[i] = list.notes[i + deleted];
        }
    }
    for (uint32_t k = 0; k < deleted; ++k) DLRemoveNote(static_cast<uint32_t>(track), 0);

    NoteGroupsMarkChanged(track);
    if (showsProgress) TrackCommandEndProgress();
    DLSortNotes(0, track, 0, 0, 0, true);
    AnnounceDocumentChange({DocumentChange::NoteImagesStale});
    if (lastIndex != nullptr) *lastIndex = last;
}
