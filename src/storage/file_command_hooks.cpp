// The shell services of the File menu's document commands (see file_command_hooks.h). Main thread.
#include "storage/file_command_hooks.h"

namespace {

FileCommandHooks Installed{};

}  // namespace

FileCommandHooks SetFileCommandHooks(FileCommandHooks hooks) {
    const FileCommandHooks previous = Installed;
    Installed = hooks;
    return previous;
}

bool FileCommandAskYesNo(const char16_t* text) {
    return Installed.askYesNo != nullptr && Installed.askYesNo(text);
}

int32_t FileCommandAskYesNoCancel(const char16_t* title, const char16_t* text, bool cancellable) {
    if (Installed.askYesNoCancel == nullptr) return kFileAnswerNo;
    return Installed.askYesNoCancel(title, text, cancellable);
}

bool FileCommandInputBusy() { return Installed.inputBusy != nullptr && Installed.inputBusy(); }

void FileCommandStopLiveInputIfActive() {
    if (Installed.stopLiveInputIfActive != nullptr) Installed.stopLiveInputIfActive();
}

void FileCommandShowOpenPanel() {
    if (Installed.showOpenPanel != nullptr) Installed.showOpenPanel();
}

void FileCommandShowSaveAsPanel(int32_t mode, int32_t index, bool forCut, const char16_t* proposedName) {
    if (Installed.showSaveAsPanel != nullptr) Installed.showSaveAsPanel(mode, index, forCut, proposedName);
}

void FileCommandStopPlayback() {
    if (Installed.stopPlayback != nullptr) Installed.stopPlayback();
}

int32_t FileCommandExportFormat() { return Installed.exportFormat != nullptr ? Installed.exportFormat() : 0; }

void FileCommandRefreshHarmonicEditor() {
    if (Installed.refreshHarmonicEditor != nullptr) Installed.refreshHarmonicEditor();
}
