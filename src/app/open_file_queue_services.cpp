// The shell's services of the open-file queue (see open_file_queue_services.h). Main thread.
#include "app/open_file_queue_services.h"

#include "app/decoded_file_import.h"
#include "app/midi_file_import.h"
#include "audio_io/capture_counters.h"
#include "gui/device_config_import.h"
#include "app/recording_commands.h"
#include "document/document_changes.h"
#include "app/fepper/fepper_pending_files.h"
#include "audio_io/fepping_task.h"
#include "gui/background_image.h"
#include "media/svp_import.h"
#include "scripting/host/fep_script_package.h"
#include "scripting/script_references.h"
#include "storage/open_file_queue.h"

namespace {

// Small adapters give the open-file queue its calls into the application: a busy test, the
// Fepper's intake and a dispatcher that picks an import command from the entry's command code.
// Installation fills one hook table, hands it over and then subscribes to the notice of waiting
// files. The Fepper's intake is therefore reached both through the queue's hook and through a
// document change.
bool InputBusy() { return DLCheckInputBusy(1, -1); }

void FepperTakeFiles() { FepperProcessPendingFiles(); }

// Opens one queued file by the command of its kind.
void OpenFile(int32_t command, const OpenFileQueueEntry* entry, bool /*last*/) {
    switch (command) {
        case kOpenCommandMp3:
        case kOpenCommandFlac:
        case kOpenCommandOgg:
        case kOpenCommandOga:
            // The four kinds share one importer, so the command code goes along to tell it which
            // one it has.
            DLImportDecodedFile(entry->path, command, -1.0f, -1.0f);
            break;
        case kOpenCommandAiff:
            AiffImport(entry->path, command);
            break;
        case kOpenCommandSvp:
            SvpImport(entry->path);
            break;
        case kOpenCommandMidi:
            OpenMidiFile(entry->path);
            break;
        case kOpenCommandDeviceConfig:
            DLImportDeviceConfig(entry->path);
            break;
        case kOpenCommandWave:
            // Admission comes first because it also creates the Fep for the source; when it
            // declines, the wave file is not opened.
            if (DLOpenAudioFile(entry->path, 1)) DLOpenWaveFile(entry->path, true, 0.0f);
            break;
        case kOpenCommandFepScript:
            ImportFepScriptPackage(entry->path, false);
            break;
        case kOpenCommandJpeg:
        case kOpenCommandPng:
            SetBackgroundImage(entry->path);
            break;
        // A command without a case here is dropped with no message.
        default:
            break;
    }
}

DocumentChangeListenerId filesWaitingListener = 0;
// Tells whether the id above belongs to a live subscription, so the id's initial 0 needs no
// special meaning.
bool listeningForWaitingFiles = false;

}  // namespace

void InstallOpenFileQueueServices() {
    OpenFileQueueHooks hooks{};
    hooks.inputBusy = InputBusy;
    hooks.fepperTakeFiles = FepperTakeFiles;
    hooks.openFile = OpenFile;
    hooks.retainScriptObject = ScriptRetainReference;
    hooks.releaseScriptObject = ScriptReleaseReference;
    SetOpenFileQueueHooks(hooks);
    // Without this, a second installation would leave the old listener in place and run the intake
    // twice for each change.
    if (listeningForWaitingFiles) StopListeningToDocumentChanges(filesWaitingListener);
    filesWaitingListener = ListenToDocumentChanges(DocumentChange::FepperFilesWaiting,
                                                   [](const DocumentChangeRecord&) { FepperProcessPendingFiles(); });
    listeningForWaitingFiles = true;
}
