// The script edit guard (see script_track_edit.h). Relies on storage for the FepList lookup, undo
// steps and change marks, the open single-note edit bracket and the running script's undo-disabled
// Feps, the recognition layer test, the editor's note refresh and the Python C API
// for the failure texts. Takes the edit lock through ScriptTakeEditLocks. Main thread.
#include <Python.h>

#include "scripting/host/script_track_edit.h"

#include <algorithm>

#include "audio_io/playback/transport.h"
#include "document/notes/note_data.h"
#include "document/notes/note_edit_copies.h"
#include "document/notes/note_record.h"
#include "document/selection/script_note_edits.h"
#include "document/tracks/track_table.h"
#include "document/tracks/layer_operations.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"
#include "storage/fep_list.h"
#include "storage/fep_list_lookup.h"
#include "document/feps/fep_list_marks.h"
#include "storage/undo_change_set.h"
#include "editor/undo_commands.h"
#include "storage/undo_note_log.h"

namespace {

// The layer id that stands for layer 0 in a body's layer block.
constexpr uint16_t kLayerZeroMark = 65535;

bool Fail(const char* text) {
    if (Py_IsInitialized() != 0) PyErr_SetString(PyExc_RuntimeError, text);
    return false;
}

// The document the id names: its entry, its cut (-1 for the Fep itself) and its track.
struct ScriptDocument {
    FepListEntry* entry;
    int32_t cut;
    int32_t track;
};

// Resolves fepId; nullptr text on success, else the failure's text.
const char* Resolve(uint32_t fepId, ScriptDocument* document) {
    int32_t entryIndex = -1;
    int32_t cut = -1;
    FepListFindById(fepId, &entryIndex, &cut);
    FepListEntry* entry = FepListEntryAt(entryIndex);
    if (entryIndex < 0 || entry == nullptr || (cut >= 0 && cut >= entry->cutCount)) return kTrackNotFoundOne;
    const int32_t track = cut < 0 ? entry->track : entry->cuts[cut].track;
    if (track < 0) return kTrackNotFoundTwo;
    *document = {entry, cut, track};
    return nullptr;
}

bool IsTouched(const ScriptDocument& document) {
    if (document.cut < 0) return (document.entry->flags & kFepScriptTouched) != 0;
    return (document.entry->cuts[document.cut].flags & kFepCutScriptTouched) != 0;
}

void MarkTouched(const ScriptDocument& document) {
    if (document.cut < 0) {
        document.entry->flags |= kFepScriptTouched;
    } else {
        document.entry->cuts[document.cut].flags |= kFepCutScriptTouched;
    }
}

uint32_t* ChangedNoteCounter(const ScriptDocument& document) {
    return document.cut < 0 ? &document.entry->scriptFlags : &document.entry->cuts[document.cut].scriptChangeCount;
}

DLNote* NoteOf(int32_t track, int32_t noteIndex) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || noteIndex < 0 || static_cast<uint32_t>(noteIndex) >= record->noteLists[0].count) {
        return nullptr;
    }
    return &record->noteLists[0].notes[noteIndex];
}

// A first edit stores one undo step only when no single-note edit bracket is open, or the open one is
// this Fep's and has not stored its step yet, and only when the running script has not disabled further
// undo steps of this Fep (its Fep edit bracket is open).
bool StoresUndoStep(uint32_t fepId) {
    if (NoteMultiEdit.body != nullptr && (NoteMultiEdit.fepId != fepId || NoteMultiEdit.undoStarted != 0)) {
        return false;
    }
    const QDFepScript* script = CurrentFepScript();
    if (script == nullptr) return true;
    return std::find(script->undoDisabled.begin(), script->undoDisabled.end(), fepId) == script->undoDisabled.end();
}

}  // namespace

bool ScriptBeginTrackEdit(uint32_t fepId, int32_t noteIndex, bool commit, bool fullUndo, int32_t /*noteCount*/,
                          bool checkLocked) {
    ScriptDocument document{};
    if (const char* failure = Resolve(fepId, &document)) return Fail(failure);
    DLNote* note = NoteOf(document.track, noteIndex);
    if (note != nullptr && checkLocked && note->part.body != nullptr) {
        const uint16_t stored = note->part.body->layerBlock[0].layerId;
        const uint16_t layer = stored == kLayerZeroMark ? 0 : stored;
        if (DLLayerIsUnselected(layer, document.track)) return Fail(kNoteOnLockedLayer);
    }
    if (!IsTouched(document)) {
        ScriptTakeEditLocks();
        DLStopPlaybackAfterEdit(false);
        if (const char* failure = Resolve(fepId, &document)) return Fail(failure);
        if (StoresUndoStep(fepId)) {
            if (NoteMultiEdit.body != nullptr && NoteMultiEdit.fepId == fepId) NoteMultiEdit.undoStoredSince = 1;
            if (fullUndo) {
                UndoChangeSet set;
                UndoChangeSetInitAll(&set, document.track);
                DLStoreUndoStep(&set, 0, document.track, 0, 0);
            } else {
                DLStoreUndoStep(nullptr, 0, document.track, 1, 0);
            }
        }
        if (NoteMultiEdit.body != nullptr && NoteMultiEdit.fepId == fepId) NoteMultiEdit.undoStarted = 1;
        MarkTouched(document);
        FepListSetChanged(static_cast<int32_t>(document.entry - FepListEntries), true, document.cut);
        ScriptRefreshPending = 1;
    }
    note = NoteOf(document.track, noteIndex);
    if (note != nullptr) {
        UndoLogNoteChange(fepId, document.track, static_cast<uint32_t>(noteIndex));
        NoteLayerMarkDirty(note);
        ++*ChangedNoteCounter(document);
    }
    if (commit) NoteEditCopyCommit(fepId, note);
    return true;
}

void UndoOpenScriptNoteEdit() {
    if (NoteMultiEdit.body == nullptr || NoteMultiEdit.undoStoredSince == 0) return;
    NoteEditsEnd(-1, -1);
    if (CanUndo()) UndoCommand(0);
}
