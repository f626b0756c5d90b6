// The services that the save commands reach through storage/file_command_hooks.h: the shell hands them
// its save panel, the export format that panel last remembered and the transport's stop. Main thread.
#pragma once

// Installs every file command service (SetFileCommandHooks). Start-up, main thread; InstallShellHooks
// calls it.
void InstallFileCommandServices();
