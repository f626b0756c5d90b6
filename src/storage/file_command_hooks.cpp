// The shell services of the save commands (see file_command_hooks.h). Main thread.
#include "storage/file_command_hooks.h"

#include "platform/required_hook.h"

namespace {

// Every pointer starts null, which is the state RequiredHook stops on.
FileCommandHooks Installed{};

}  // namespace

FileCommandHooks SetFileCommandHooks(FileCommandHooks hooks) {
    // The whole set is replaced, not merged: a service left null in hooks becomes uninstalled even
    // if the earlier set had it. The returned copy lets a caller put the earlier set back.
    const FileCommandHooks previous = Installed;
    Installed = hooks;
    return previous;
}

void FileCommandShowSaveAsPanel(int32_t mode, int32_t index, bool forCut, const char16_t* proposedName) {
    RequiredHook(Installed.showSaveAsPanel, "FileCommandHooks.showSaveAsPanel")(mode, index, forCut, proposedName);
}

void FileCommandStopPlayback() {
    RequiredHook(Installed.stopPlayback, "FileCommandHooks.stopPlayback")();
}

int32_t FileCommandExportFormat() { return RequiredHook(Installed.exportFormat, "FileCommandHooks.exportFormat")(); }
