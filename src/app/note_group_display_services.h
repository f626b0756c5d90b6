// The services that the note-group display reaches through document/notes/note_group_display.h: the editing
// view's pitch span, zoom, scroll, edit mode, drag and hovered group, the layers' colours and the cut at
// the selection's edges. Main thread.
#pragma once

// Installs them (SetNoteGroupDisplayHooks). Start-up, main thread; InstallShellHooks calls it.
void InstallNoteGroupDisplayServices();
