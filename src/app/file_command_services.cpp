// The shell's services of the File menu's document commands (see file_command_services.h), and the
// MIDI file writer of the MIDI export (app/midi_file_export.h). Main thread.
#include "app/file_command_services.h"

#include "app/dialogs/file_panels.h"
#include "app/midi_file_export.h"
#include "app/shell/alert_box.h"
#include "app/shell/yes_no_question.h"
#include "audio_io/capture_counters.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "audio_io/playback/transport.h"
#include "render/midi_range_export.h"
#include "scripting/events/builtin_script_calls.h"
#include "storage/file_command_hooks.h"

namespace {

bool AskQuestion(const char16_t* text) { return AskYesNo(text) == kAnswerYes; }

// The message box's question icon.
constexpr int32_t kQuestionIcon = 0x20;
constexpr int32_t kYesNoCancelButtons = 3;
constexpr int32_t kYesNoButtons = 4;

int32_t AskWithCancel(const char16_t* title, const char16_t* text, bool cancellable) {
    const int32_t answer =
        MessageBox(text, title, (cancellable ? kYesNoCancelButtons : kYesNoButtons) | kQuestionIcon);
    if (answer == kAlertYes) return kFileAnswerYes;
    if (answer == kAlertCancel && cancellable) return kFileAnswerCancel;
    return kFileAnswerNo;
}

bool InputBusy() { return DLCheckInputBusy(1, -1); }
void ShowOpenPanel() { FileOpenPanel(kOpenPanelDocument, nullptr); }
void StopPlayback() { DLStopPlayback(false, false); }
void RefreshHarmonicEditor() { HarmonicEditorRefresh(); }

}  // namespace

void InstallFileCommandServices() {
    FileCommandHooks hooks{};
    hooks.askYesNo = AskQuestion;
    hooks.askYesNoCancel = AskWithCancel;
    hooks.inputBusy = InputBusy;
    hooks.stopLiveInputIfActive = DLStopInputLayersIfActive;
    hooks.showOpenPanel = ShowOpenPanel;
    hooks.showSaveAsPanel = FileSaveAsPanel;
    hooks.stopPlayback = StopPlayback;
    hooks.exportFormat = SavePanelExportFormat;
    hooks.refreshHarmonicEditor = RefreshHarmonicEditor;
    SetFileCommandHooks(hooks);
    SetMidiFileWriter(ExportMidiFile);
}
