// Stored selections and selected ranges of Feps and FepCuts, kept in note sets of their loaded tracks
// (document/selection/saved_selection.h), and the notices when a document is unloaded or gone. The Fep's and the
// cut's fields are reached through one view, so each operation is written once. Relies on
// document/feps/fep_list_table.h, document/tracks/track_table.h, document/selection/saved_selection.h,
// document/notes/note_sets_by_fep.h and document/document_changes.h (the script objects hear of an unloaded or
// removed document through its change records). Main thread.
// See document/feps/fep_list_selection.h.
#include "document/feps/fep_list_selection.h"

#include "document/document_changes.h"
#include "document/feps/fep_list_table.h"
#include "document/notes/note_sets_by_fep.h"
#include "document/selection/saved_selection.h"
#include "document/tracks/track_table.h"

namespace {

// The stored-view fields of a Fep (cut -1) or of one of its cuts.
struct StoredView {
    int32_t track;
    uint32_t* selectionSetId;
    uint32_t* rangeSetId;
    float* selStart;
    float* selEnd;
};

// The view of a loaded document; false when the entry or cut is missing or its document not loaded.
bool LoadedView(int32_t index, int32_t cut, StoredView* view) {
    FepListEntry* entry = FepListEntryAt(index);
    if (entry == nullptr) {
        return false;
    }
    if (cut < 0) {
        *view = {entry->track, &entry->selectionSetId, &entry->rangeSetId, &entry->selStart, &entry->selEnd};
    } else {
        FepCutEntry* record = FepListCutAt(index, cut);
        if (record == nullptr) {
            return false;
        }
        *view = {record->track, &record->selectionSetId, &record->rangeSetId, &record->selStart,
                 &record->selEnd};
    }
    return view->track >= 0 && DLTrackRecord(view->track) != nullptr;
}

void StoreSelection(int32_t index, int32_t cut) {
    StoredView view;
    if (!LoadedView(index, cut, &view) || NoteSelectionSave(view.track) == 0) {
        return;
    }
    *view.selectionSetId = DLTrackRecord(view.track)->selectionSetId;
}

void RestoreSelection(int32_t index, int32_t cut) {
    StoredView view;
    if (!LoadedView(index, cut, &view)) {
        return;
    }
    DLTrackRecord(view.track)->selectionSetId = *view.selectionSetId;
    NoteSelectionRestore(view.track);
}

void StoreRange(int32_t index, int32_t cut) {
    StoredView view;
    if (!LoadedView(index, cut, &view)) {
        return;
    }
    if (NoteSelectionSaveRange(view.track, *view.selStart, *view.selEnd) == 0) {
        return;
    }
    *view.rangeSetId = DLTrackRecord(view.track)->rangeSetId;
}

void RestoreRange(int32_t index, int32_t cut) {
    StoredView view;
    if (!LoadedView(index, cut, &view)) {
        return;
    }
    DLTrackRecord(view.track)->rangeSetId = *view.rangeSetId;
    NoteSelectionRestoreRange(view.track, view.selStart, view.selEnd);
}

void FreeSelectionSet(int32_t index, int32_t cut) {
    StoredView view;
    if (!LoadedView(index, cut, &view)) {
        return;
    }
    NoteSelectionDropSaved(view.track);
    *view.selectionSetId = 0;
}

void FreeRangeSet(int32_t index, int32_t cut) {
    StoredView view;
    if (!LoadedView(index, cut, &view)) {
        return;
    }
    NoteSelectionDropSavedRange(view.track);
    *view.rangeSetId = 0;
}

// Copies one of the track's two set ids into every loaded document's matching field.
void StoreAllIds(bool ranges) {
    for (uint32_t index = 0; FepListEntries != nullptr && index < FepListCount; ++index) {
        const int32_t entryIndex = static_cast<int32_t>(index);
        for (int32_t cut = -1; cut < FepListEntries[index].cutCount; ++cut) {
            StoredView view;
            if (!LoadedView(entryIndex, cut, &view)) {
                continue;
            }
            const DLTrack* track = DLTrackRecord(view.track);
            if (ranges) {
                *view.rangeSetId = track->rangeSetId;
            } else {
                *view.selectionSetId = track->selectionSetId;
            }
        }
    }
}

}  // namespace

void FepListStoreSelection(int32_t index) {
    StoreSelection(index, -1);
}

void FepCutStoreSelection(int32_t index, int32_t cut) {
    if (cut >= 0) {
        StoreSelection(index, cut);
    }
}

void FepListRestoreSelection(int32_t index) {
    RestoreSelection(index, -1);
}

void FepCutRestoreSelection(int32_t index, int32_t cut) {
    if (cut >= 0) {
        RestoreSelection(index, cut);
    }
}

void FepListStoreSelectionRange(int32_t index) {
    StoreRange(index, -1);
}

void FepCutStoreSelectionRange(int32_t index, int32_t cut) {
    if (cut >= 0) {
        StoreRange(index, cut);
    }
}

void FepListRestoreSelectionRange(int32_t index) {
    RestoreRange(index, -1);
}

void FepCutRestoreSelectionRange(int32_t index, int32_t cut) {
    if (cut >= 0) {
        RestoreRange(index, cut);
    }
}

void FepListFreeSelectionSet(int32_t index) {
    FreeSelectionSet(index, -1);
}

void FepListFreeSelectionRangeSet(int32_t index) {
    FreeRangeSet(index, -1);
}

void FepCutFreeSelectionSet(int32_t index, int32_t cut) {
    if (cut >= 0) {
        FreeSelectionSet(index, cut);
    }
}

void FepCutFreeSelectionRangeSet(int32_t index, int32_t cut) {
    if (cut >= 0) {
        FreeRangeSet(index, cut);
    }
}

void FepListStoreAllSelectionIds() {
    StoreAllIds(false);
}

void FepListStoreAllRangeIds() {
    StoreAllIds(true);
}

void FepListInvalidateReferences(int32_t index, int32_t cut, bool whole) {
    int32_t resolved = FepListResolveIndex(index);
    if (resolved < 0) {
        return;
    }
    const FepListEntry& entry = FepListEntries[resolved];
    if (cut >= 0 && FepListCutAt(resolved, cut) == nullptr) {
        return;
    }
    if (!whole) {
        AnnounceDocumentChange({DocumentChange::FepDocumentUnloaded, -1, resolved, cut});
        if (cut < 0) {
            NoteSetsDetachFep(resolved);
        }
        return;
    }
    AnnounceDocumentChange({DocumentChange::FepDocumentRemoved, -1, resolved, cut});
    NoteSetsRemoveForFep(resolved, cut);
    if (cut >= 0) {
        return;
    }
    for (int32_t each = 0; each < entry.cutCount; ++each) {
        AnnounceDocumentChange({DocumentChange::FepDocumentRemoved, -1, resolved, each});
        NoteSetsRemoveForFep(resolved, each);
    }
}
