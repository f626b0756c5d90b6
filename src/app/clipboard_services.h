// The services that the note clipboard reaches through storage/note_clipboard_hooks.h: the renderer's
// clipboard copy of a note body, the playback re-render mark, the editor's group command and pending
// scroll. Main thread.
#pragma once

// Installs every clipboard service (SetNoteClipboardHooks). Start-up, main thread; InstallShellHooks
// calls it.
void InstallClipboardServices();
