// The services that the File menu's document commands reach through storage/file_command_hooks.h: the
// shell hands them its Yes/No question, its Yes/No/Cancel alert, the open and save panels, the busy
// test of audio input and the transport's stop. Main thread.
#pragma once

// Installs every file command service (SetFileCommandHooks). Start-up, main thread; InstallShellHooks
// calls it.
void InstallFileCommandServices();
