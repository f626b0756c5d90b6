// What the editing view refreshes after its document was replaced in place (an undo or redo): the
// note waveform editor, the background texture, the pointer's status text and the edits-done hook.
// Main thread.
#pragma once

// Reloads the note waveform editor from the one selected note when it is open.
// Interim: the waveform editor window is not built yet.
void ReloadNoteWaveformEditor();

// With a current track, under TextureMutex: deletes the background texture (gui/background_image.h) and,
// when the track holds image bytes and the interface's GL is up, makes it again from them. Bytes that
// do not decode leave no texture.
void ReloadBackgroundTexture();

// Sets the pointer's status text anew for what is under the pointer.
// Interim: the status line is not built yet.
void RefreshPointerStatus();

// Runs the hook that follows a finished batch of edits (panel and menu state): EditsDoneHookStub, the
// one every edit passes (editor/view_edit_hooks.h).
void RunEditsDoneHook();
