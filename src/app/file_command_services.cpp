// The shell's services of the save commands (see file_command_services.h), and the MIDI file writer
// of the MIDI export (app/midi_file_export.h). Main thread.
#include "app/file_command_services.h"

#include "app/dialogs/file_panels.h"
#include "app/midi_file_export.h"
#include "audio_io/playback/transport.h"
#include "render/midi_range_export.h"
#include "storage/file_command_hooks.h"

namespace {

void StopPlayback() { DLStopPlayback(false, false); }

}  // namespace

void InstallFileCommandServices() {
    FileCommandHooks hooks{};
    hooks.showSaveAsPanel = FileSaveAsPanel;
    hooks.stopPlayback = StopPlayback;
    hooks.exportFormat = SavePanelExportFormat;
    SetFileCommandHooks(hooks);
    SetMidiFileWriter(ExportMidiFile);
}
