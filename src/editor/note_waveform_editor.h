// The note waveform editor of the editing view: whether it is the active tool and which note it
// shows. The selection code tells it the one selected note (or none) whenever the selection changes.
// Relies on editor/edit_modes.h. Main thread.
#pragma once

#include <cstdint>

struct DLNote;

// True when the edit mode is the note waveform mode.
bool IsWaveformEditMode();

// Shows the note (null: none) in the note waveform editor; refresh redraws it at once.
// Interim: the editor is not built yet; the note is only handed to the waveform hook.
void ShowNoteWaveform(const DLNote* note, bool refresh);

// Called by ShowNoteWaveform with its arguments.
using NoteWaveformHook = void (*)(const DLNote* note, bool refresh);

// Installs the hook ShowNoteWaveform calls (null: none, the default) and returns the one it replaces.
// Main thread.
NoteWaveformHook SetNoteWaveformHook(NoteWaveformHook hook);
