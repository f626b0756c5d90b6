// The shell's services of the save commands (see file_command_services.h), the MIDI file writer
// of the MIDI export (app/midi_file_export.h), and the answers to the records a project read and a
// document title announce: the document is reset before a file is read over it, and the settings'
// title texts follow a title taken from a file, and an open that found the backup of its file asks
// whether to open the backup instead (scripting/host/yes_no_question.h). Main thread.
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
#include "scripting/host/yes_no_question.h"
#include "storage/file_command_hooks.h"
#include "storage/project_open_backup.h"

namespace {

void StopPlayback() { DLStopPlayback(false, false); }

constexpr const char16_t* kBackupQuestion =
    u"Korvo has found a backup of this Fep which means the main file may not have been saved properly."
    u"\n\nWould you like to open the backup instead (recommended)?";

// An open found the backup of its file: on Yes the backup takes the file's place before it is read.
void OfferBackupInstead(const DocumentChangeRecord& record) {
    if (record.path != nullptr && AskYesNo(kBackupQuestion) == kAnswerYes) TakeProjectBackup(record.path);
}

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
    Listen(DocumentChange::ProjectBackupFound, OfferBackupInstead);
    FileCommandHooks hooks{};
    hooks.showSaveAsPanel = FileSaveAsPanel;
    hooks.stopPlayback = StopPlayback;
    hooks.exportFormat = SavePanelExportFormat;
    SetFileCommandHooks(hooks);
    SetMidiFileWriter(ExportMidiFile);
}
