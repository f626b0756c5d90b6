// The note waveform editor's mode test and note (see note_waveform_editor.h).
#include "editor/note_waveform_editor.h"

#include "editor/edit_modes.h"

namespace {

NoteWaveformHook waveformHook = nullptr;

}  // namespace

bool IsWaveformEditMode() { return EditMode == kEditModeWaveform; }

void ShowNoteWaveform(const DLNote* note, bool refresh) {
    if (waveformHook != nullptr) waveformHook(note, refresh);
}

NoteWaveformHook SetNoteWaveformHook(NoteWaveformHook hook) {
    NoteWaveformHook previous = waveformHook;
    waveformHook = hook;
    return previous;
}
