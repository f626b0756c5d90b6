// What the editing view refreshes after its document was replaced in place (an undo or redo): the
// note waveform editor, the background texture, the pointer's status text and the edits-done hook.
// Main thread.
#pragma once

// The edits-done hook a restore passes, like every edit: EditsDoneHookStub.
#include "document/view_edit_hooks.h"

// Reloads the note waveform editor from the one selected note when it is open (EditMode 512).
void ReloadNoteWaveformEditor();

// With a current track, under TextureMutex: deletes the background texture
// (gui/toolkit/background_texture.h) and, when the track holds image bytes and the interface's GL is up,
// makes it again from them. Bytes that do not decode leave no texture.
void ReloadBackgroundTexture();

// Sets the pointer's status text anew for what is under the pointer: announces a PointerStatusStale
// change record (document/document_changes.h), whose listener runs the main view's pointer-move handler
// at the last pointer position. A caller holding a lock that ranks after DocumentsMutex (the edit lock
// of an undo) cannot run it, so the next tick of the view does (PointerStatusRefreshTime).
void RefreshPointerStatus();
