// The note waveform editor's mode test and note (see note_waveform_editor.h).
#include "editor/note_waveform_editor.h"

#include "editor/edit_modes.h"

const DLNote* NoteWaveformShown = nullptr;
uint32_t NoteWaveformShowCount = 0;

bool IsWaveformEditMode() { return EditMode == kEditModeWaveform; }

void ShowNoteWaveform(const DLNote* note, bool refresh) {
    (void)refresh;
    NoteWaveformShown = note;
    ++NoteWaveformShowCount;
}
