// The FepCut operations' services (see fep_cut_services.h), the small adapters from the hook arguments to each
// service's own call, and the answers to the FepList's change records (a Fep or FepCut added, unloaded or removed,
// a FepCut's row flying in, a palette or the whole list changed, a palette Fep loaded, the current Fep unloaded,
// a removed Fep's queued jobs and video, a saved Fep's Fepple cuts, a FepCut's history dropped). Relies on
// storage/fep_list_locks.h, fep_list_entries.h, fep_list_save.h, storage/project_save.h and session_status.h,
// app/shell/text_prompt.h and yes_no_question.h, storage/undo_step_files.h, gui/background_image.h,
// document/script_context_state.h, script_api/fep_object_notices.h, scripting/events/builtin_script_calls.h,
// audio_io/playback/transport.h, render/fepple_cuts.h, document/tracks/layer_render_state.h and recognition/layer_changes.h (the
// layers of a Fepple cut). Main thread.
#include "app/fep_cut_services.h"

#include <string>
#include <vector>

#include "app/dialogs/video_window.h"
#include "app/shell/text_prompt.h"
#include "scripting/host/alert_box.h"
#include "scripting/host/yes_no_question.h"

#include "audio_io/playback/transport.h"
#include "document/document_changes.h"
#include "document/feps/fep_cut_hooks.h"
#include "document/feps/fep_list_table.h"
#include "engine/fepper/fepper_queue_removal.h"
#include "gui/background_image.h"
#include "gui/fep_list_panel.h"
#include "gui/side_panel_drawing.h"
#include "recognition/layer_changes.h"
#include "render/fepple_cuts.h"
#include "script_api/fep_object_notices.h"
#include "scripting/events/builtin_script_calls.h"
#include "sounds/sound_library.h"
#include "document/script_context_state.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_locks.h"
#include "storage/note_clipboard.h"
#include "storage/undo_step_files.h"
#include "storage/undo_store.h"
#include "document/feps/fep_list_paths.h"
#include "document/feps/fep_name_kinds.h"
#include "document/feps/fep_naming.h"
#include "storage/project_save.h"
#include "storage/session_status.h"
#include "storage/fep_list_save.h"

namespace {

// No tag menu with item texts exists, so a tagged FepCut shows its name alone.
const char16_t* NoTagMenuText(uint32_t) {
    return nullptr;
}

// A Fep that is not current is unloaded under the documents lock too during a FepScript call or outside
// a native command; room-making inside a caller that holds only the FepList lock cannot take it.
bool UnloadTakesDocuments() {
    return ScriptContextState != kContextNativeCommand && MutexOrderAllows(&DocumentsMutex);
}

void RemoveFep(int32_t fep, bool deleteFiles) {
    FepListRemoveFep(fep, kRemoveFepThroughUnload, kRemoveFepDropJobs, kRemoveFepWholeEntry,
                     deleteFiles ? kRemoveFepDeleteFiles : kRemoveFepKeepFiles);
}

void SaveFepList() {
    FepListSave(nullptr, true);
}

// The question under its title, with a Cancel button when the unload may be cancelled.
int32_t AskSaveBeforeUnload(const char16_t* title, const char16_t* text, bool allowCancel) {
    constexpr int32_t kQuestionIcon = 0x20;
    constexpr int32_t kYesNoCancelButtons = 3;
    constexpr int32_t kYesNoButtons = 4;
    const int32_t answer = MessageBox(text, title, (allowCancel ? kYesNoCancelButtons : kYesNoButtons) | kQuestionIcon);
    if (answer == kAlertYes) return 1;
    return answer == kAlertCancel && allowCancel ? -1 : 0;
}

int32_t SaveProject(const char16_t* path, int32_t fep, int32_t track) {
    return DLSaveProject(path, fep, false, false, false, track, false, 0);
}

void SaveFepListAs(const char16_t* path) {
    FepListSave(path, true);
}

void AddFeppleLayer(uint16_t layerId, int32_t track) { DLAddLayer(layerId, false, track, -1, false); }

bool PromptForText(const char16_t* message, char16_t* text, uint32_t capacity) {
    return TextPrompt(message, text, capacity, nullptr, nullptr);
}

// The new FepCut's row of the Feps panel flies in from the editor.
void StartFepCutFlyIn(const DocumentChangeRecord& record) {
    StartPanelEntryFlyIn(kFepsPanelIdentity, static_cast<uint32_t>(record.fep));
}

// The live script objects of an unloaded or removed Fep or FepCut follow it.
void TellScriptsOfUnloadedDocument(const DocumentChangeRecord& record) {
    const FepListEntry* entry = FepListEntryAt(record.fep);
    if (entry == nullptr) return;
    ScriptFepUnloaded(record.value < 0 ? entry->fepId : entry->cuts[record.value].fepId);
}

void TellScriptsOfRemovedDocument(const DocumentChangeRecord& record) { ScriptUnregisterFep(record.fep, record.value); }

// The listeners this program's root added, kept so that a second install replaces them.
std::vector<DocumentChangeListenerId> listeners;

void Listen(DocumentChange change, void (*answer)(const DocumentChangeRecord&)) {
    listeners.push_back(ListenToDocumentChanges(change, answer));
}

}  // namespace

void InstallFepCutServices() {
    for (const DocumentChangeListenerId id : listeners) StopListeningToDocumentChanges(id);
    listeners.clear();
    Listen(DocumentChange::FepDocumentUnloaded, TellScriptsOfUnloadedDocument);
    Listen(DocumentChange::FepDocumentRemoved, TellScriptsOfRemovedDocument);
    Listen(DocumentChange::FepDocumentAdded,
           [](const DocumentChangeRecord& record) { ScriptRegisterFep(record.fep, record.value); });
    Listen(DocumentChange::FepCutFlyIn, StartFepCutFlyIn);
    Listen(DocumentChange::PaletteDocumentsChanged,
           [](const DocumentChangeRecord&) { SoundPaletteValidateSelection(); });
    Listen(DocumentChange::SoundPaletteRebuild, [](const DocumentChangeRecord&) { DLBuildSoundPalette(); });
    Listen(DocumentChange::FepQueueJobsDropped,
           [](const DocumentChangeRecord& record) { FepperQueueRemoveFep(record.fep); });
    Listen(DocumentChange::FepVideoClosing, [](const DocumentChangeRecord&) { VideoWindowClose(); });
    Listen(DocumentChange::FepAboutToBeSaved,
           [](const DocumentChangeRecord& record) { DLDeleteFeppleCuts(record.track); });
    Listen(DocumentChange::FepListClearing, [](const DocumentChangeRecord&) { ScriptRefreshFeplistObjects(); });
    Listen(DocumentChange::SessionStatusChanged, [](const DocumentChangeRecord&) { SaveSessionStatus(); });
    // The texture is made for the current track, so only the current Fep's unload drops it.
    Listen(DocumentChange::CurrentFepUnloaded, [](const DocumentChangeRecord&) { DeleteBackgroundTexture(); });
    Listen(DocumentChange::FepCutHistoryDropped,
           [](const DocumentChangeRecord& record) { UndoClearFep(record.track); });
    FepCutHooks hooks{};
    hooks.lockDocumentsAndFepList = LockDocumentsAndFepList;
    hooks.unlockDocumentsAndFepList = UnlockDocumentsAndFepList;
    hooks.removeFep = RemoveFep;
    hooks.saveFepList = SaveFepList;
    hooks.playingTrack = DLPlayingTrackIndex;
    hooks.loadEntryDocument = FepListLoadEntryDocument;
    hooks.tagText = NoTagMenuText;
    hooks.promptForText = PromptForText;
    hooks.askSaveBeforeUnload = AskSaveBeforeUnload;
    hooks.saveProject = SaveProject;
    hooks.saveFepListAs = SaveFepListAs;
    hooks.clipboardSourceFepId = ClipboardSourceFepId;
    hooks.unloadTakesDocuments = UnloadTakesDocuments;
    hooks.closeUndoFiles = UndoCloseNoteFiles;
    SetFepCutHooks(hooks);
    SetFeppleAddLayerHook(AddFeppleLayer);
}
