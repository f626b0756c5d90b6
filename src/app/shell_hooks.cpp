// The shell's hooks (see shell_hooks.h) and the small functions that adapt the lower layers' hook
// arguments to the shell's, the editor's and the scripting layer's own calls. Relies on
// platform/message_box.h, platform/window_changes.h, platform/mouse_tracking.h,
// platform/shell_operations.h and recognition/ (recognition, metronome and rhythm hooks) for the hooks;
// app/range_edit_services.h, app/track_command_services.h and app/note_command_services.h install the
// document's services; app/shell/text_prompt.h is the text prompt's alert
// (gui/toolkit/progress_overlay.h); app/shell/information_box.h, editor/view/view_geometry.h, gui/main_view_press.h,
// editor/drag/drag_action.h, scripting/events/script_windows.h, the engine's analysis modes, the effect-list merge,
// the documents lock and time signatures for what they call; the scripting host and the menus for the
// records they hear of (undos carried out, previews about to start). Main thread.
#include "app/shell_hooks.h"

#include <vector>

#include "app/clipboard_services.h"
#include "app/commands/asked_commands.h"
#include "app/dialogs/colour_panel.h"
#include "app/dialogs/file_panels.h"
#include "app/effect_services.h"
#include "app/fep_cut_services.h"
#include "app/fep_view_services.h"
#include "app/fepper_separation_services.h"
#include "app/file_command_services.h"
#include "app/media_export_services.h"
#include "app/note_command_services.h"
#include "app/note_group_display_services.h"
#include "app/open_file_queue_services.h"
#include "app/range_edit_services.h"
#include "app/harmonic_transfer_services.h"
#include "app/unpitched_buffer_services.h"
#include "app/view_change_listeners.h"
#include "app/scale_change_services.h"
#include "app/svp_import_services.h"
#include "scripting/host/alert_box.h"
#include "app/shell/information_box.h"
#include "app/shell/main_view_idle.h"
#include "app/shell/text_prompt.h"
#include "editor/view/view_geometry.h"
#include "app/track_command_services.h"
#include "app/training_services.h"
#include "document/document_changes.h"
#include "document/notes/note_layer_lock.h"
#include "editor/drag/drag_action.h"
#include "gui/main_view_press.h"
#include "gui/toolkit/main_view_presence.h"
#include "gui/toolkit/progress_overlay.h"
#include "audio_io/fepping_task.h"
#include "engine/fepping/analysis_modes.h"
#include "gui/gui_panels.h"
#include "gui/in_window_menus.h"
#include "gui/main_opengl_view.h"
#include "gui/popup_menu.h"
#include "gui/side_panel_refresh.h"
#include "document/progress_overlay.h"
#include "media/import_prompt.h"
#include "platform/clocks.h"
#include "platform/message_box.h"
#include "platform/mouse_tracking.h"
#include "platform/shell_operations.h"
#include "platform/status_hooks.h"
#include "platform/window_changes.h"
#include "notation/key_detection.h"
#include "notation/time_signature.h"
#include "recognition/bar_detection.h"
#include "document/key_estimation.h"
#include "document/metronome_layer.h"
#include "recognition/recognition_hooks.h"
#include "render/effects/effect_list_merge.h"
#include "storage/fep_list_locks.h"
#include "storage/fep_list_lookup.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/events/builtin_script_calls.h"
#include "scripting/events/event_delivery.h"
#include "scripting/events/script_windows.h"

namespace {

// A press in the editing view has just become a drag: the editor's button-down handler in drag mode.
void EditorDragStarted(int32_t x, int32_t negatedY, uint32_t buttonState, WindowHandle /*view*/,
                       uint32_t /*modifiers*/) {
    const PressRecord record{x, negatedY, buttonState, -1};
    EditorOnMouseDown(&record, kMainViewKind);
}

// The button went up: the view's drag callbacks end (the editor's end callback commits the drag by its
// DragAction), then the editor's drag is over.
void EditorTrackingEnded() {
    ViewDragEnded();
    DragAction = 0;
}

// Another application comes to the front: the FepScript windows go out of its way.
void HideScriptWindowsBeforeHandOff() {
    SetScriptWindowsVisible(false, true);
}

void RecognitionProgress(int32_t percent) { SetProgress(percent, nullptr, false); }

// The progress overlay's redraw: the main view's manual redraw.
void RedrawMainViewForProgress(int32_t forced) { QDOpenGLView::redrawManually(forced); }

// A layer's effect list copied into another by the effect engine's merge.
bool CopyLayerEffects(const LayerEffectList* source, LayerEffectList* destination) {
    return DLEffectListMerge(source->entries, source->count, &destination->entries, &destination->companions,
                             &destination->count, &destination->capacity, kEffectMergeAppend, false, -1.0f, -1.0f);
}

// The documents lock for bar-line detection, waited for without a time-out.
void LockDocumentsForRhythm() { LockDocuments(0x7fffffff); }

// The metre rules of notation's time signatures.
MetreGrouping TimeSigMetreGrouping(uint32_t numerator, uint32_t denominator) {
    const TimeSig signature(numerator, denominator);
    return MetreGrouping{signature.GroupCount(), signature.BeatsPerGroup(), signature.Subdivision()};
}

// Until the scripting module starts (ScriptInstallIndexNotices adds its listeners then) no script object
// holds a note or bar index, so a moved index concerns nobody.
std::vector<DocumentChangeListenerId> indexNoticeListeners;

void ListenToIndexNoticesBeforeScripts() {
    for (const DocumentChangeListenerId id : indexNoticeListeners) StopListeningToDocumentChanges(id);
    indexNoticeListeners.clear();
    for (const DocumentChange change :
         {DocumentChange::BarIndexesShifted, DocumentChange::BarIndexesMoved, DocumentChange::NoteIndexesShifted,
          DocumentChange::NoteIndexesReordered, DocumentChange::NoteIndexesSwapped,
          DocumentChange::FepNotesRestored}) {
        indexNoticeListeners.push_back(ListenToDocumentChanges(change, [](const DocumentChangeRecord&) {}));
    }
}

// Only running scripts lock layers: until the scripting module starts (ScriptInstallLayerLockAnswer puts in
// its answer then) no note is on a locked layer.
bool NoLayerLockedWithoutScripts(const DLNote*, int32_t, int32_t) { return false; }

// Nothing in the program watches the presses that reach the editor or the audio files opened for fepping
// (tests put in their own watchers).
void NoWatcherOfEditorPresses(const PressRecord*, int32_t) {}
void NoWatcherOfOpenedWaveFiles(const char16_t*, bool, float) {}


// A preview of notes about to start closes the open menus, and one started inside a script call has the
// call's end refresh the views (outside a call the flag is cleared again by the next call's entry).
void BeforeNotesPreview(const DocumentChangeRecord&) {
    CloseMenuBarMenus(1);
    ClosePopupMenu();
    ScriptRefreshPending = 1;
}

// What the running scripts and the menus hear of: every undo and redo carried out reaches the scripts'
// Undo bindings, a preview of notes about to start the menus and the script call running, and reshaped
// notes the Harmonic Editor.
std::vector<DocumentChangeListenerId> scriptListeners;
void ListenForUndosAndPreviews() {
    for (const DocumentChangeListenerId id : scriptListeners) StopListeningToDocumentChanges(id);
    scriptListeners = {
        ListenToDocumentChanges(DocumentChange::UndoCarriedOut,
                                [](const DocumentChangeRecord&) { DeliverUndoEvent(); }),
        ListenToDocumentChanges(DocumentChange::NotesPreviewStarting, BeforeNotesPreview),
        ListenToDocumentChanges(DocumentChange::NotesReshaped,
                                [](const DocumentChangeRecord&) { HarmonicEditorRefresh(); }),
    };
}

}  // namespace

void InstallShellHooks() {
    SetMessageBoxHook(ShowShellInformationBox);
    SetTextEntryAlert(TextPrompt);
    SetWindowLayoutHook(ClampViewScroll);
    SetMouseTrackingHooks({EditorDragStarted, EditorTrackingEnded, ViewDragMoved});
    SetBeforeHandOffHook(HideScriptWindowsBeforeHandOff);
    SetSystemBeepHook(AlertToneBeep);
    ListenForUndosAndPreviews();
    InstallRangeEditServices();
    InstallUnpitchedBufferServices();
    InstallHarmonicTransferServices();
    InstallClipboardServices();
    InstallScaleChangeServices();
    InstallNoteGroupDisplayServices();
    SetProgressOverlayServices({GetTime100ths, GetTickCount, RedrawMainViewForProgress});
    SetRecognitionHooks({LastAnalysisModeCode, RecognitionProgress});
    InstallTrainingServices();
    SetKeyDetectionHook(DetectKeyAndScale);
    SetLayerEffectListCopyHook(CopyLayerEffects);
    SetRhythmHooks({LockDocumentsForRhythm, UnlockDocuments, TimeSigMetreGrouping});
    InstallTrackCommandServices();
    InstallNoteCommandServices();
    InstallFepViewServices();
    SetImportPromptHook(MessageBox);
    InstallFepCutServices();
    InstallFileCommandServices();
    InstallOpenFileQueueServices();
    InstallEffectServices();
    InstallFepperSeparationServices();
    InstallMediaExportServices();
    InstallSvpImportServices();
    SetScriptBoundFepQuestion(FepBoundByRunningScript);
    SetNoteLayerLockHook(NoLayerLockedWithoutScripts);
    ListenToIndexNoticesBeforeScripts();
    SetColourPickerHook(TkPickColour);
    SetOpenPanelPickerHook(TkPickFiles);
    SetSavePanelPickerHook(TkPickSavePath);
    SetEditorMouseDownHook(NoWatcherOfEditorPresses);
    SetOpenWaveFileHook(NoWatcherOfOpenedWaveFiles);
    InstallViewChangeListeners();
    InstallAskedCommands();
    InstallMainViewIdleWork();
}
