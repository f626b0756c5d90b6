// The multi-edit of one note (see script_note_edits.h). Main thread.
#include "document/selection/script_note_edits.h"

#include "document/feps/fep_cuts.h"
#include "document/feps/fep_list_queries.h"
#include "document/feps/fep_list_table.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"

// Holds one note's body steady for readers while a script changes it over several calls.
// NoteEditsBegin takes two copies of the body, NoteEditCopyIfShared hands readers the working
// copy, NoteEditsPause lets them see the live body until the next NoteEditsBegin, and NoteEditsEnd
// marks the owner as changed and frees the copies. They all share the single NoteMultiEdit record,
// so two multi-edits can't be open side by side.
NoteMultiEditRecord NoteMultiEdit = {};

bool ScriptNoteEditOpen() { return NoteMultiEdit.body != nullptr; }

namespace {

void DestroyCopy(DLNoteData*& copy) {
    if (copy == nullptr) return;
    DLNoteDataDestroy(copy);
    delete copy;
    copy = nullptr;
}

void ClearMultiEdit() {
    // The copies go first, because the reset below overwrites the record's pointers to them; body
    // is simply dropped, as the record doesn't own it.
    DestroyCopy(NoteMultiEdit.workingCopy);
    DestroyCopy(NoteMultiEdit.referenceCopy);
    NoteMultiEdit = NoteMultiEditRecord{};
}

bool IsOpen() { return NoteMultiEdit.workingCopy != nullptr; }

// The note of list 0 of the track (-1 = current) at the index, or null.
DLNote* NoteOf(int32_t noteIndex, int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || noteIndex < 0) return nullptr;
    DLNoteList& list = record->noteLists[0];
    if (static_cast<uint32_t>(noteIndex) >= list.count) return nullptr;
    return &list.notes[noteIndex];
}

// Whether the note's body is the one the multi-edit stands for.
bool IsEditedBody(const DLNote* note) {
    // Reads workingCopy without a null test, so callers must check IsOpen first.
    return note != nullptr && note->part.body != nullptr && note->part.body->id == NoteMultiEdit.workingCopy->id;
}

// Whether the owner of the Fep id has its undo note-data file open.
bool UndoFileOpen(uint32_t fepId) {
    int32_t entry = -1;
    int32_t cut = -1;
    FepListFindById(fepId, &entry, &cut);
    if (entry < 0) return false;
    if (cut < 0) return FepListEntryAt(entry)->undoFiles[0] != nullptr;
    const FepCutEntry* record = FepListCutAt(entry, cut);
    return record != nullptr && record->undoFiles[0] != nullptr;
}

void MarkScriptTouched(uint32_t fepId) {
    int32_t entry = -1;
    int32_t cut = -1;
    FepListFindById(fepId, &entry, &cut);
    if (entry < 0) return;
    if (cut < 0) {
        FepListEntryAt(entry)->flags |= kFepScriptTouched;
        return;
    }
    FepCutEntry* record = FepListCutAt(entry, cut);
    if (record != nullptr) record->flags |= kFepCutScriptTouched;
}

}  // namespace

uint32_t NoteEditsBegin(int32_t noteIndex, int32_t track) {
    if (DLTrackRecord(track) == nullptr) return 0;
    // A resume returns before noteIndex is looked at: the copies and the changed-frame range of
    // the paused edit carry on as they were.
    if (IsOpen() && NoteMultiEdit.isPaused != 0) {
        NoteMultiEdit.isPaused = 0;
        return 1;
    }
    // Clearing ahead of the remaining checks means that a failure further down leaves no
    // multi-edit open.
    ClearMultiEdit();
    const DLNote* note = NoteOf(noteIndex, track);
    if (note == nullptr || note->part.body == nullptr) return 0;
    DLNoteData* body = note->part.body;
    DLNoteData* working = nullptr;
    DLNoteData* reference = nullptr;
    if (NoteDataCopy(body, &working, false, false, false, 0, nullptr, false, -1.0f, -1.0f, true) == 0) return 0;
    if (NoteDataCopy(body, &reference, false, false, false, 0, nullptr, false, -1.0f, -1.0f, true) == 0) {
        // The record is filled only once both copies exist, so a failed second copy leaves just
        // the first to give back.
        DestroyCopy(working);
        return 0;
    }
    NoteMultiEdit.body = body;
    NoteMultiEdit.workingCopy = working;
    NoteMultiEdit.referenceCopy = reference;
    NoteMultiEdit.fepId = FepIdOfTrack(track);
    NoteMultiEdit.undoStarted = UndoFileOpen(NoteMultiEdit.fepId) ? 1 : 0;
    // The lowest frame starts above the highest, which stands for an empty range until a change
    // narrows it.
    NoteMultiEdit.lowestChangedFrame = kMultiEditNoLowFrame;
    NoteMultiEdit.highestChangedFrame = 0;
    NoteMultiEdit.refreshPending = 1;
    NoteMultiEdit.isPaused = 0;
    return 1;
}

uint32_t NoteEditsPause(int32_t noteIndex, int32_t track) {
    if (!IsOpen() || track >= static_cast<int32_t>(DLNumTracks)) return 0;
    if (!IsEditedBody(NoteOf(noteIndex, track))) return 0;
    NoteMultiEdit.isPaused = 1;
    return 1;
}

uint32_t NoteEditsEnd(int32_t noteIndex, int32_t track) {
    if (!IsOpen()) return 0;
    // A negative index or a negative track skips this test, so the call then closes whichever
    // multi-edit is open.
    if (noteIndex >= 0 && track >= 0 && !IsEditedBody(NoteOf(noteIndex, track))) return 0;
    // Has to come before ClearMultiEdit, which zeroes the fepId used here.
    MarkScriptTouched(NoteMultiEdit.fepId);
    ClearMultiEdit();
    return 1;
}

DLNoteData* NoteEditCopyIfShared(const DLNote* note) {
    if (note == nullptr) return nullptr;
    DLNoteData* body = note->part.body;
    const DLNoteData* working = NoteMultiEdit.workingCopy;
    if (working == nullptr || NoteMultiEdit.isPaused != 0 || body == nullptr) return body;
    // Frames are compared as well as the id, so a live body whose extent no longer matches the
    // copy is read directly. The working copy belongs to the record: a pointer to it is no longer
    // valid after NoteEditsEnd or a fresh NoteEditsBegin.
    if (working->id != body->id || working->firstFrame != body->firstFrame || working->endFrame != body->endFrame) {
        return body;
    }
    return NoteMultiEdit.workingCopy;
}
