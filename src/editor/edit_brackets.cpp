// The edit brackets (see edit_brackets.h). The value of EditsInProgress each opening call found is
// kept on a stack, so that a bracket opened inside a sort, drag commit or another bracket gives the
// flag back as it found it. Main thread.
#include "editor/edit_brackets.h"

#include <vector>

#include "gui/toolkit/layer_prompt.h"
#include "document/document_changes.h"
#include "document/selection/bulk_edit_state.h"
#include "document/selection/edit_lock.h"
#include "document/notes/note_chord_groups.h"
#include "document/notes/note_groups_refresh.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "document/notes/note_sorting.h"
#include "document/notes/note_splitting.h"
#include "document/tracks/track_change_mark.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "editor/editor_state_routines.h"
#include "editor/notes/note_image_cache.h"
#include "editor/notes/note_view_refresh.h"
#include "editor/notes/selection_edge_split.h"
#include "document/progress_overlay.h"
#include "platform/message_text.h"
#include "sounds/sounds_panel.h"
#include "storage/undo_change_set.h"
#include "storage/undo_change_set_builders.h"

// Encloses edits between an opening and a closing call, in three forms: for a note set, for the
// time selection and for the track as a whole. The openings take the edit lock after any undo step
// is stored; the closings release it, then mark the track changed. An opening that returns 0 took
// no lock, so its closing call must not follow.
uint8_t SplitAtTimeSelection = 1;

namespace {

// The EditsInProgress values found by the open note-set brackets, innermost last.
std::vector<bool> foundEditsInProgress;

uint32_t FirstListCount(const DLTrack* track) { return track != nullptr ? track->noteLists[0].count : 0; }

bool TrackHasLayer(const DLTrack* track) { return track != nullptr && track->layerCount > 0; }

}  // namespace

// The refusals come before any state changes. An empty track or an empty set without wholeTrack
// returns 0 silently, while a track without layers also prompts for one.
uint32_t BeginApplyingEdits(const char* progressKey, bool wholeTrack, bool cutNotesOnly, bool storeUndo,
                            NoteSet* set) {
    NoteSet* notes = set != nullptr ? set : NoteSelectionSet;
    const DLTrack* track = DLTrackRecord(-1);
    const double endTime = track != nullptr ? DLTrackDuration(DLCurrentTrack) : 0.0;
    const uint32_t setCount = notes != nullptr ? notes->count : 0;
    if (endTime <= 0.0 || FirstListCount(track) == 0 || (setCount == 0 && !wholeTrack)) return 0;
    if (!TrackHasLayer(track)) {
        DLPromptSelectLayer(kApplyingEditsAction);
        return 0;
    }

    // Pushed only after the last refusal, so that each entry belongs to an opening that succeeded
    // and will be popped by its closing call.
    foundEditsInProgress.push_back(EditsInProgress);
    EditsInProgress = true;
    // The step is stored ahead of the split below, so that undoing also brings back the uncut
    // notes. cutNotesOnly takes precedence over wholeTrack.
    if (storeUndo) {
        UndoChangeSet changes{};
        if (cutNotesOnly) {
            UndoChangeSetFromRangeEdges(&changes, false, notes);
        } else if (wholeTrack) {
            UndoChangeSetInit(&changes, -1, kUndoChangeSetTrackSize);
            UndoChangeSetAddAllNotes(&changes, -1);
        } else {
            UndoChangeSetFromSelection(&changes, false, notes, 0);
        }
        DLStoreUndoStep(&changes, 0, -1, 0, 0);
        UndoChangeSetFree(&changes);
    }
    EditLock();
    if (SplitAtTimeSelection == 1 && notes != nullptr) {
        NoteSetSplitAtRange(notes, true, true, false, 0, nullptr, false);
    }

    if (progressKey == nullptr) return 1;
    // Counted after the split, which can change the number of notes. Fewer than two notes show no
    // progress.
    const uint32_t covered = wholeTrack ? FirstListCount(DLTrackRecord(-1)) : (notes != nullptr ? notes->count : 0);
    if (covered < 2) return 1;
    char16_t text[kProgressTextCapacity];
    LoadAppString(progressKey, text, kProgressTextCapacity);
    BeginProgress(text, 0, 0, 0, false, -1);
    SetProgress(0, nullptr, false);
    return 1;
}

void EndApplyingEdits(bool allImages, NoteSet* set, bool sort) {
    // A set other than the selection is always sorted, whatever the caller asked for.
    if (set != nullptr && set != NoteSelectionSet) sort = true;
    // Sorting happens while the lock is still held, so the list is in order before it is released.
    if (sort) DLSortNotes(0, -1, 0, 0, 0, true);
    EditUnlock();
    NoteGroupsRefresh(-1, false);
    NoteChordGroupsRefresh();
    if (allImages) {
        NoteImageCacheClear(-1, true);
    } else {
        RefreshNoteSetImages(true, set != nullptr ? set : NoteSelectionSet);
    }
    AnnounceDocumentChange({DocumentChange::NotesReshaped});
    DLInvalidateSoundsPanel();
    ChordTrackDirty = true;
    EndProgress();
    // For nested brackets, the outer one finds false and the inner one true. Closing the inner
    // restores true and closing the outer restores false. An empty stack falls back to false.
    if (foundEditsInProgress.empty()) {
        EditsInProgress = false;
    } else {
        EditsInProgress = foundEditsInProgress.back();
        foundEditsInProgress.pop_back();
    }
    // The split setting lasts for one bracket. A caller that turns it off must do so again before
    // the next opening.
    SplitAtTimeSelection = 1;
    DLTrackMarkChanged(0, -1);
    ClearTransientCursor();
}

uint32_t BeginTimeSelectionEdit(bool storeUndo) {
    if (!TrackHasLayer(DLTrackRecord(-1))) {
        DLPromptSelectLayer(kApplyingEditsAction);
        return 0;
    }
    const NoteSet* range = NoteSelectionSet;
    // Needs a positive length: a selection from 3 to 3 s is only a point and has no edges to split
    // at.
    const bool validRange = range != nullptr && range->end >= 0.0f && range->end - range->start > 0.0f;
    if (SplitAtTimeSelection == 1 && validRange) {
        // Collects the notes into a temporary set, which is removed by its id once they are split,
        // so the user's selection is not used as the work list.
        const uint32_t id = NoteSetCollectInTimeRange(static_cast<uint32_t>(DLCurrentTrack), false, false, 0, false,
                                                      false, false, true, nullptr, 0, range->start, range->end);
        NoteSet* notes = NoteSetFind(id);
        if (notes != nullptr) {
            SplitNotesAtSelectionEdges(notes, false, range->start, range->end);
            NoteSetRemove(id);
        }
    } else if (storeUndo) {
        DLStoreUndoStep(nullptr, 0, -1, 0, 0);
    }
    EditLock();
    return 1;
}

void EndTimeSelectionEdit(bool sort) {
    if (sort) DLSortNotes(0, -1, 0, 0, 0, true);
    EditUnlock();
    SplitAtTimeSelection = 1;
    // No note set is passed to this bracket, so the whole image cache is cleared instead of single
    // notes.
    NoteImageCacheClear(-1, true);
    AnnounceDocumentChange({DocumentChange::NotesReshaped});
    DLInvalidateSoundsPanel();
    ChordTrackDirty = true;
    DLTrackMarkChanged(0, -1);
    ClearTransientCursor();
}

uint32_t BeginTrackEdit(bool storeUndo) {
    if (storeUndo) DLStoreUndoStep(nullptr, 0, -1, 0, 0);
    EditLock();
    return 1;
}

// Neither sorts nor refreshes note images, so an edit that reshapes notes needs one of the other
// brackets.
void EndTrackEdit() {
    EditUnlock();
    DLTrackMarkChanged(0, -1);
}
