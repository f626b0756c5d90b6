// The command and script brackets, the outermost leave and the held-lock stack (see command_contexts.h).
// Sections: the context globals; entering a script context (selection save, per-document reset);
// leaving one (the refresh after script edits, the key queues, queued files); the held-lock stack.
// Takes FepListMutex around the per-document reset and the refresh, PlaybackRestartMutex while the
// current track is sorted, and the edit lock for a script's track edits. Relies on the document model
// (selection, notes, extents), storage (FepList, undo note files), the editor (scroll range, note
// images, keys), the transport and the scripting side's windows and key bindings. Main thread only.
#include "scripting/host/command_contexts.h"

#include "audio_io/playback/transport_state.h"
#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_view_state.h"
#include "document/notes/note_edit_copies.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_shape_records.h"
#include "document/notes/note_sorting.h"
#include "document/selection/saved_selection.h"
#include "document/selection/script_bar_trim.h"
#include "document/selection/script_note_edits.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "scripting/events/editor_key_offer.h"
#include "editor/notes/note_image_cache.h"
#include "editor/view/view_scroll_range.h"
#include "editor/view/view_settings.h"
#include "platform/gui_activity.h"
#include "document/progress_overlay.h"
#include "platform/key_state.h"
#include "platform/mutex.h"
#include "platform/task.h"
#include "document/render_cache_lock.h"
#include "scripting/events/key_delivery.h"
#include "scripting/events/script_control.h"
#include "scripting/host/fep_script_runner.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"
#include "scripting/host/script_bridge.h"
#include "scripting/events/script_windows.h"
#include "storage/fep_list.h"
#include "storage/fep_list_locks.h"
#include "storage/fep_list_lookup.h"
#include "document/feps/fep_list_selection.h"
#include "storage/undo_step_files.h"

uint32_t ScriptContextDepth = 0;
int32_t LastContextScriptId = kContextNativeCommand;
uint32_t NestedAppCommandDepth = 0;
uint8_t MessageBoxesImmediate = 1;
uint8_t ScriptRefreshPending = 0;
uint8_t ScriptCallFailed = 0;
uint8_t FepperFilesPending = 0;
uint8_t ScriptStopInProgress = 0;
uint8_t ScriptEditLocked = 0;
PendingScriptKeyQueue PendingScriptKeys = {};
PendingScriptKeyQueue PendingScriptKeyReleases = {};

namespace {

// Key codes under which Escape and the Control key are offered to the scripts' bindings.
constexpr uint32_t kBindingKeyEscape = 27;
constexpr uint32_t kBindingKeyControl = 5002;
// Above this many note edits in one call the current track is sorted as a large change.
constexpr uint32_t kManyChangedNotes = 512;

// The current entry's stored selected range: the Fep's own when it is shown (current cut 0), the
// shown FepCut's when that 1-based index is within the entry's cuts; false for a larger index.
bool CurrentStoredRange(FepListEntry* entry, float** start, float** end) {
    if (entry->currentCut == 0) {
        *start = &entry->selStart;
        *end = &entry->selEnd;
        return true;
    }
    if (entry->currentCut > entry->cutCount || entry->cuts == nullptr) return false;
    FepCutEntry& cut = entry->cuts[entry->currentCut - 1];
    *start = &cut.selStart;
    *end = &cut.selEnd;
    return true;
}

// The current entry when the current track and entry are both valid, else null.
FepListEntry* CurrentEntryWithTrack() {
    if (DLResolveTrack(-1) < 0) return nullptr;
    return FepListEntryAt(-1);
}

// A new script call starts a section: the selection and range are saved, and every Fep and FepCut
// forgets which script edits it carried.
void SaveSelectionAndResetScriptFields() {
    if (DLResolveTrack(-1) >= 0) NoteSelectionSaveForScript(DLCurrentTrack);
    WaitForMutex(&FepListMutex, kWaitForever);
    FepListEntry* current = CurrentEntryWithTrack();
    float* start = nullptr;
    float* end = nullptr;
    if (current != nullptr && CurrentStoredRange(current, &start, &end)) {
        NoteSelectionSaveRange(DLCurrentTrack, *start, *end);
    }
    for (uint32_t index = 0; index < FepListCount; ++index) {
        FepListEntry& entry = FepListEntries[index];
        entry.flags &= static_cast<uint16_t>(~kFepScriptTouched);
        entry.scriptMark = -1;
        entry.scriptFlags = 0;
        for (uint32_t cut = 0; cut < entry.cutCount && entry.cuts != nullptr; ++cut) {
            entry.cuts[cut].flags &= static_cast<uint16_t>(~kFepCutScriptTouched);
            entry.cuts[cut].scriptFirstNote = -1;
            entry.cuts[cut].scriptChangeCount = 0;
        }
    }
    ReleaseMutex(&FepListMutex);
}

void ReleaseScriptEditLock() {
    if (ScriptEditLocked == 0) return;
    EditUnlock();
    ScriptEditLocked = 0;
}

// Whether something keeps a script running after its call: a toolbar menu with items, bindings while it controls
// the view, a binding beyond plain button and key events, or a Tk window that still exists.
bool KeepsRunning(const QDFepScript& instance) {
    if (instance.toolbarHandler != nullptr && instance.toolbarItemCount != 0) return true;
    if (!instance.bindings.empty() && ScriptControlId == instance.id) return true;
    for (const QDFepScript_BindEvent& binding : instance.bindings) {
        if (binding.type != kBindButtonPress && binding.type != kBindButtonRelease &&
            binding.type != kBindKeyPress && binding.type != kBindKeyRelease) {
            return true;
        }
    }
    return ScriptHasLiveWindow(&instance);
}

}  // namespace

void AutoStopCheck(QDFepScript* instance) {
    if (instance == nullptr) {
        for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
            if (script->state == kFepScriptRunning || script->state == kFepScriptControlEnded) {
                AutoStopCheck(script);
            }
        }
        return;
    }
    if (ScriptCallFailed != 0) {
        StopFepScript(instance, true);
    } else if (!KeepsRunning(*instance)) {
        StopFepScript(instance, false);
    }
}

namespace {

// Scripts whose control ended get their ControlEnded; then the first script waiting to start (in list
// order) is started. One start per leave: a second waiting script starts at a later leave.
void DeliverControlEndsAndStartOne() {
    for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        if (script->state != kFepScriptControlEnded) continue;
        script->state = kFepScriptRunning;
        EndScriptControl(false, script->id);
    }
    for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        if (script->state != kFepScriptStartPending) continue;
        script->state = kFepScriptIdle;
        StartFepScript(script);
        return;
    }
}

// Whether the current Fep (or its shown FepCut) was touched by the call, with its changed-note counter.
struct TouchedDocument {
    uint16_t* flags;
    uint16_t touchedBit;
    uint32_t* changeCount;
};

bool CurrentTouchedDocument(FepListEntry* entry, TouchedDocument* touched) {
    if (entry->currentCut == 0) {
        *touched = {&entry->flags, kFepScriptTouched, &entry->scriptFlags};
    } else if (entry->currentCut <= entry->cutCount && entry->cuts != nullptr) {
        FepCutEntry& cut = entry->cuts[entry->currentCut - 1];
        *touched = {&cut.flags, kFepCutScriptTouched, &cut.scriptChangeCount};
    } else {
        return false;
    }
    return (*touched->flags & touched->touchedBit) != 0;
}

// Every Fep's and FepCut's undo note log is finished, except that of the Fep (or FepCut) whose
// single-note edit bracket is still open: its step goes on collecting notes.
void FinishUndoLogsOutsideTheBracket() {
    int32_t entry = -1;
    int32_t cut = -1;
    if (NoteMultiEdit.body != nullptr) FepListFindById(NoteMultiEdit.fepId, &entry, &cut);
    UndoCloseAllNoteFiles(entry);
    if (entry < 0) return;
    FepListEntry& bracketEntry = FepListEntries[entry];
    if (cut >= 0) UndoEndNoteFiles(bracketEntry.undoFiles);
    for (int32_t index = 0; index < bracketEntry.cutCount && bracketEntry.cuts != nullptr; ++index) {
        if (index != cut) UndoEndNoteFiles(bracketEntry.cuts[index].undoFiles);
    }
}

// What the outermost leave does with refresh: finish the undo note logs and, when a script changed
// something visible, put the selection back, commit the script's edit copies and shape records, trim
// its bars and bring the current track's order, extent, scroll range and images up to date.
void RefreshAfterScriptEdits() {
    FinishUndoLogsOutsideTheBracket();
    if (ScriptRefreshPending == 0) return;
    FepListStoreAllSelectionIds();
    FepListStoreAllRangeIds();
    WaitForMutex(&FepListMutex, kWaitForever);
    FepListEntry* current = CurrentEntryWithTrack();
    if (DLResolveTrack(-1) >= 0) NoteSelectionRestoreAfterScript(DLCurrentTrack);
    float* start = nullptr;
    float* end = nullptr;
    if (current != nullptr && CurrentStoredRange(current, &start, &end)) {
        NoteSelectionRestoreRange(DLCurrentTrack, start, end);
    }
    // The copies and shape records are committed here. Notes a script adds are whole when add_note
    // returns (body, frames and extent), and the images of the touched track are cleared below, so
    // nothing else is left to finish for them.
    {
        // The leave gave the script's edit lock back first: the edit lock ranks after the FepList lock.
        EditLockGuard edits;
        NoteEditCopyCommit(kEveryFepId, nullptr);
        NoteShapeRecordsApply(kEveryFepId, nullptr);
        DLTrimScriptBars(kEveryFepId);
    }
    TouchedDocument touched{};
    if (current != nullptr && CurrentTouchedDocument(current, &touched)) {
        WaitForMutex(&PlaybackRestartMutex, kWaitForever);
        DLSortNotes(0, DLCurrentTrack, 0, 0, 0, *touched.changeCount > kManyChangedNotes);
        ReleaseMutex(&PlaybackRestartMutex);
        FepStoreDurationAndTempo();
        NoteGroupsMarkChanged(DLCurrentTrack);
        DLCurrentTrackRecomputeExtent();
        ViewUpdateScrollRange();
        NoteImageCacheClear(-1, false);
        RecordGuiActivity(0);
        *touched.flags &= static_cast<uint16_t>(~touched.touchedBit);
        *touched.changeCount = 0;
    }
    AnnounceDocumentChange({DocumentChange::SoundsPanelRebuild});
    ReleaseMutex(&FepListMutex);
    DLStartPendingPlayback();
}

// Offers one key to the scripts' bindings. The leave that hands the keys on may already have given up
// the interpreter lock (a script call on another thread), so the lock is taken for the bindings only and
// is free again before the editor acts on the key.
bool OfferKeyToScripts(bool press, uint32_t keyCode, uint32_t modifiers) {
    const int32_t gil = ScriptGILEnsure();
    const bool consumed = DeliverKeyEvent(press, keyCode, modifiers, 0);
    ScriptGILRelease(gil);
    return consumed;
}

// Keys typed into script windows reach the editor, oldest first: Escape and the Control key only when
// no script consumed them. Escape arrives as the editor's own Escape command (27) from the script
// windows' key handler, or as its key code (53). The queues are emptied before any key is offered: a
// binding's call ends in a leave of its own, which must find nothing left to hand on.
void HandPendingKeysToEditor() {
    const PendingScriptKeyQueue keys = PendingScriptKeys;
    const PendingScriptKeyQueue releases = PendingScriptKeyReleases;
    PendingScriptKeys.count = 0;
    PendingScriptKeyReleases.count = 0;
    const uint32_t modifiers = GetModifierKeyMask();
    for (uint32_t index = 0; index < keys.count; ++index) {
        const uint32_t code = keys.codes[index];
        if (code == kScriptKeyDropped) continue;
        bool consumed = false;
        if (code == kScriptKeyEscape || code == kBindingKeyEscape) {
            consumed = OfferKeyToScripts(true, kBindingKeyEscape, modifiers);
        } else if (code == kScriptKeyControl) {
            consumed = OfferKeyToScripts(true, kBindingKeyControl, modifiers | kModifierCommand);
        }
        if (!consumed) EditorOnKey(code, 0);
    }
    for (uint32_t index = 0; index < releases.count; ++index) {
        if (releases.codes[index] == kScriptKeyControl) {
            OfferKeyToScripts(false, kBindingKeyControl, modifiers | kModifierCommand);
        }
    }
}

}  // namespace

void BeginAppCommand(bool refresh, bool deferral) {
    if (TkLoopActive == 0 && ScriptContextState == kContextNativeCommand) {
        ++NestedAppCommandDepth;
        return;
    }
    TkLoopActive = 0;
    MessageBoxesImmediate = deferral ? 0 : 1;
    LeaveScriptContext(nullptr, 0, refresh, deferral, true, false);
}

void EndAppCommand() {
    if (NestedAppCommandDepth > 0) {
        --NestedAppCommandDepth;
        return;
    }
    uint8_t entered = 0;
    EnterScriptContext(nullptr, &entered, false);
    TkLoopActive = 1;
}

DialogActionBracket::DialogActionBracket() : opened_(TkLoopActive != 0) {
    if (opened_) BeginAppCommand(true, false);
}

DialogActionBracket::~DialogActionBracket() {
    if (opened_) EndAppCommand();
}

int32_t EnterScriptContext(QDFepScript* instance, uint8_t* entered, bool takeGIL) {
    if (entered != nullptr) *entered = 1;
    ++ScriptContextDepth;
    const int32_t gilState = takeGIL ? ScriptGILEnsure() : 0;
    ScriptCallFailed = 0;
    if (ScriptContextState == kContextIdleInTkLoop) return gilState;
    SaveSelectionAndResetScriptFields();
    ScriptContextState = instance != nullptr ? instance->id : kContextIdleInTkLoop;
    LastContextScriptId = ScriptContextState;
    ScriptRefreshPending = 0;
    return gilState;
}

void LeaveScriptContext(QDFepScript* instance, int32_t gilState, bool refresh, bool deferral, bool force,
                        bool releaseGIL) {
    if (releaseGIL) ScriptGILRelease(gilState);
    const uint32_t depthBefore = ScriptContextDepth;
    if (ScriptContextDepth > 0) --ScriptContextDepth;
    if (ScriptStopInProgress != 0) {
        AutoStopCheck(instance);
        ReleaseScriptEditLock();
        return;
    }
    const bool outermost =
        depthBefore <= 1 && (ScriptContextState != kContextIdleInTkLoop || force);
    if (!outermost) {
        if (refresh) ShowNewScriptWindows();
        AutoStopCheck(instance);
        ReleaseScriptEditLock();
        return;
    }
    if (instance == nullptr) instance = FindFepScriptById(LastContextScriptId);
    // The refresh takes the FepList and playback locks, which rank before the edit lock a script's
    // edits hold; it takes the edit lock again itself where it commits their changes.
    ReleaseScriptEditLock();
    if (refresh) RefreshAfterScriptEdits();
    ScriptContextState = kContextNativeCommand;
    if (instance != nullptr) AutoStopCheck(instance);
    if (ScriptRefreshPending != 0 && refresh) {
        EndProgress();
        ShowNewScriptWindows();
    }
    ReleaseScriptEditLock();
    if (ScriptRefreshPending != 0 && refresh) DeliverControlEndsAndStartOne();
    HandPendingKeysToEditor();
    if (!deferral && FepperFilesPending != 0) {
        FepperFilesPending = 0;
        AnnounceDocumentChange({DocumentChange::FepperFilesWaiting});
    }
}

int32_t CurrentFepScriptId() {
    if (ScriptContextState != kContextIdleInTkLoop) return ScriptContextState;
    const char16_t* name = CurrentFepScriptName();
    return name[0] != 0 ? FindFepScriptIdByName(name) : kContextNativeCommand;
}

QDFepScript* CurrentFepScript() {
    if (ScriptContextState == kContextNativeCommand) return nullptr;
    return FindFepScriptById(CurrentFepScriptId());
}

void ScriptTakeEditLocks() {
    if (ScriptEditLocked != 0) return;
    EditLock();
    ScriptEditLocked = 1;
}

bool AppendPendingScriptKey(PendingScriptKeyQueue* queue, uint32_t code) {
    if (queue->count >= kPendingScriptKeyCapacity) return false;
    queue->codes[queue->count++] = code;
    return true;
}
