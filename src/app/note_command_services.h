// The services that the document's note editing commands reach through document/note_command_hooks.h:
// the shell hands them the ruler's selected bar lines, the note image cache and the view's beat
// grid and its snapping. Main thread.
#pragma once

// Installs every note-command service (SetNoteCommandHooks) and listens for stale note images
// (DocumentChange::NoteImagesStale: the note image cache is emptied). Start-up, main thread;
// InstallShellHooks calls it.
void InstallNoteCommandServices();
