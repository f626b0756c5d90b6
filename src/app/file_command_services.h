// The services that the save commands reach through storage/file_command_hooks.h: the shell hands them
// its save panel, the export format that panel last remembered and the transport's stop; and the
// answers to the document's records of a project read over it, of a title taken from a file and of a
// backup found beside a project file being opened. Main thread.
#pragma once

// Installs every file command service (SetFileCommandHooks) and those listeners. Start-up, main thread;
// InstallShellHooks calls it.
void InstallFileCommandServices();
