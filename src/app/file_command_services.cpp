// The shell's services of the save commands (see file_command_services.h), the MIDI file writer
// of the MIDI export (app/midi_file_export.h), and the answers to the records a project read and a
// document title announce: the document is reset before a file is read over it, and the settings'
// title texts follow a title taken from a file. Main thread.
#include "app/file_command_services.h"

#include <vector>

#include "app/dialogs/file_panels.h"
#include "app/general_settings.h"
#include "app/midi_file_export.h"
#include "app/shell/document_reset.h"
#include "audio_io/playback/transport.h"
#include "document/document_changes.h"
#include "document/document_title.h"
#include "platform/wide_string.h"
#include "render/midi_range_export.h"
#include "storage/file_command_hooks.h"

namespace {

void StopPlayback() { DLStopPlayback(false, false); }

void TakeDocumentTitle(const DocumentChangeRecord&) {
    for (char16_t* field : TitleFields) WideCopy(field, kDocumentPathUnits, CurrentDocumentTitle);
}

// The listeners this program's root added, kept so that a second install replaces them.
std::vector<DocumentChangeListenerId> listeners;

void Listen(DocumentChange change, void (*answer)(const DocumentChangeRecord&)) {
    listeners.push_back(ListenToDocumentChanges(change, answer));
}

}  // namespace

void InstallFileCommandServices() {
    for (const DocumentChangeListenerId id : listeners) StopListeningToDocumentChanges(id);
    listeners.clear();
    Listen(DocumentChange::DocumentTitleTaken, TakeDocumentTitle);
    Listen(DocumentChange::WholeDocumentReplacing,
           [](const DocumentChangeRecord& record) { StopAndResetDocument(0, record.value != 0); });
    Listen(DocumentChange::DocumentTrackReplacing, [](const DocumentChangeRecord& record) {
        ResetDocument(record.value != 0, true, false, record.track);
    });
    FileCommandHooks hooks{};
    hooks.showSaveAsPanel = FileSaveAsPanel;
    hooks.stopPlayback = StopPlayback;
    hooks.exportFormat = SavePanelExportFormat;
    SetFileCommandHooks(hooks);
    SetMidiFileWriter(ExportMidiFile);
}
