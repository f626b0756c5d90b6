// The shell services of the save commands (see file_command_hooks.h). Main thread.
#include "storage/file_command_hooks.h"

namespace {

FileCommandHooks Installed{};

}  // namespace

FileCommandHooks SetFileCommandHooks(FileCommandHooks hooks) {
    const FileCommandHooks previous = Installed;
    Installed = hooks;
    return previous;
}

void FileCommandShowSaveAsPanel(int32_t mode, int32_t index, bool forCut, const char16_t* proposedName) {
    if (Installed.showSaveAsPanel != nullptr) Installed.showSaveAsPanel(mode, index, forCut, proposedName);
}

void FileCommandStopPlayback() {
    if (Installed.stopPlayback != nullptr) Installed.stopPlayback();
}

int32_t FileCommandExportFormat() { return Installed.exportFormat != nullptr ? Installed.exportFormat() : 0; }
