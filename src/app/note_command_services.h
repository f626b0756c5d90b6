// The services that the document's note editing commands reach through document/notes/note_command_hooks.h:
// the shell hands them the view's scrolling, the edit brackets and the grid snapping. Main thread.
#pragma once

// Installs every note-command service (SetNoteCommandHooks). Start-up, main thread; InstallShellHooks
// calls it.
void InstallNoteCommandServices();
