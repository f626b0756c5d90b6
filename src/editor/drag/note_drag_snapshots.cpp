// The note drag's snapshots and BeginNoteDrag (see note_drag_snapshots.h). Main thread.
#include "editor/drag/note_drag_snapshots.h"

#include "document/selection/bulk_edit_state.h"
#include "document/selection/edit_lock.h"
#include "document/harmonics/harmonic_transfer_state.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_image_cache_lock.h"
#include "document/notes/note_set.h"
#include "document/notes/note_splitting.h"
#include "document/tracks/track_table.h"
#include "editor/drag/drag_action.h"
#include "editor/notes/note_image_cache.h"
#include "editor/drag/press_state.h"
#include "storage/undo_change_set.h"
#include "storage/undo_change_set_builders.h"

// Prepares a note drag by copying the selected notes and their bodies out of the document, so that
// the later steps can work from unchanged originals. BeginNoteDrag resets the drag's state, stores
// the undo step and then, under the edit lock, fills the arrays side by side: entry k of each
// belongs to selection position k. The undo step comes before the optional cut at the time
// selection, and the copies come after it. The body copies are plain pointers owned by the array,
// so they must be released through FreeNoteDragSnapshots.
std::vector<DLNote> DragOriginalNotes;
std::vector<DLNote> DragLastGoodNotes;
std::vector<DLNoteData*> DragBodySnapshots;
float DragSelStart = -1.0f;
float DragSelEnd = -1.0f;
int32_t DragReferencePosition = -1;
uint8_t TimeMoveEngaged = 0;
uint8_t PitchMoveEngaged = 0;
float LastTimeDelta = 0.0f;
float AnchorFreq = 0.0f;
float LastGoodPointerFreq = 0.0f;
float LastPitchRatio = 1.0f;
int32_t DrawPitchLastFrame = -1;
float DrawPitchLastFreq = 0.0f;
uint8_t SortedDuringDrag = 0;
uint8_t DragUndoStored = 0;
float DragPressRange[2] = {-1.0f, -1.0f};

namespace {

// Representative frequencies are refreshed at the snapshot only for smaller selections.
constexpr uint32_t kRefreshBelow = 1024;

// Clearing the vector alone would leak the copies. Null entries belong to notes for which no copy
// was made.
void FreeBodies() {
    for (DLNoteData*& body : DragBodySnapshots) {
        if (body == nullptr) continue;
        DLNoteDataDestroy(body);
        delete body;
        body = nullptr;
    }
    DragBodySnapshots.clear();
}

// The last position of the selection holding the hovered note; 0 when it is not selected.
int32_t ReferencePosition(const NoteSet& selection) {
    if (selection.count == 0) return -1;
    // With selected indexes 4, 7, 9 and HoverNote 7 the walk tests positions 2 and 1 and returns
    // 1.
    for (uint32_t k = selection.count; k-- > 0;) {
        if (HoverNote >= 0 && selection.indexes[k] == static_cast<uint32_t>(HoverNote)) return static_cast<int32_t>(k);
    }
    return 0;
}

}  // namespace

void FreeNoteDragSnapshots() {
    FreeBodies();
    DragOriginalNotes.clear();
    DragLastGoodNotes.clear();
}

bool BeginNoteDrag(bool harmonicTransfer, bool undoStored, bool cutNotesUndo, bool noSnapshot, bool force,
                   bool copyMode, bool cutAtTimeSelection) {
    if (DragAction != 0 && !force) return false;
    // A forced call may come in the middle of a drag, so the engaged directions, the last shift
    // and the undo mark carry over.
    if (!force) {
        TimeMoveEngaged = PitchMoveEngaged = 0;
        LastTimeDelta = 0.0f;
        LastPitchRatio = 1.0f;
        DrawPitchLastFrame = -1;
        SortedDuringDrag = 0;
        DragUndoStored = 0;
        NoteMoveMovedX = NoteMoveMovedY = 0;
    }
    NoteSet* selection = NoteSelectionSet;
    if (!undoStored && !noSnapshot && selection != nullptr) {
        UndoChangeSet changes{};
        if (cutNotesUndo) {
            UndoChangeSetFromRangeEdges(&changes, false, selection);
        } else {
            UndoChangeSetFromSelection(&changes, false, selection, 0);
        }
        if (DLStoreUndoStep(&changes, 0, -1, 0, 0) != 0) DragUndoStored = 1;
        UndoChangeSetFree(&changes);
    }
    BulkEditScope editing;
    EditLockGuard lock;
    {
        NoteImageCacheLock cache;
        NoteImageCacheRemoveGhosts(false);
        // The old snapshots go even when the return below takes no new ones; the snapshot count is
        // then 0, and the move and edge steps do nothing.
        FreeNoteDragSnapshots();
    }
    // A harmonic transfer's snapshots are taken only while its mode is on.
    // They keep the notes' timing: the transfer reads the copies as they were taken.
    if (noSnapshot || (harmonicTransfer && HarmonicTransfer.mode == kTransferNone) || selection == nullptr) return true;
    if (cutAtTimeSelection && selection->count > 0 && selection->end > selection->start) {
        NoteSetSplitAtRange(selection, true, true, false, 0, nullptr, false);
    }
    // The order has to be settled before the loop, since snapshots and selection are matched by
    // position alone.
    NoteSetSortIndexes(selection);
    DLTrack* track = DLTrackRecord(-1);
    const uint32_t count = selection->count;
    DragOriginalNotes.reserve(count);
    DragBodySnapshots.assign(count, nullptr);
    for (uint32_t k = 0; k < count && track != nullptr; ++k) {
        const uint32_t index = selection->indexes[k];
        if (index >= track->noteLists[0].count) {
            // An empty note holds the place of a stale index, so the entries after it keep their
            // positions.
            DragOriginalNotes.push_back(DLNote{});
            continue;
        }
        DLNote& note = track->noteLists[0].notes[index];
        // Refreshed before the note is copied, so the snapshot carries the fresh summary.
        if (count < kRefreshBelow && note.part.body != nullptr) NoteRefreshPartSummary(&note, 0, -1);
        DragOriginalNotes.push_back(note);
        const DLNoteData* body = note.part.body;
        DLNoteData* copy = nullptr;
        // When the copy fails the entry stays null, and the steps then change the note's times but
        // not its body.
        if (body != nullptr &&
            NoteDataCopy(body, &copy, false, false, copyMode, 0, nullptr, true, -1.0f, -1.0f, true) != 0) {
            // Only the copy is shifted: body frame 5 of a note starting at track frame 200 becomes
            // 205.
            const int32_t offset = DLTimeToFrame(-1, note.start);
            copy->firstFrame += offset;
            copy->endFrame += offset;
            DragBodySnapshots[k] = copy;
        }
    }
    // Gives the array its full size, so a step can write entry k directly.
    DragLastGoodNotes = DragOriginalNotes;
    DragSelStart = selection->start;
    DragSelEnd = selection->end;
    DragReferencePosition = ReferencePosition(*selection);
    AuditionOnRelease = 0;
    return true;
}
