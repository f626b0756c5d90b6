// The editor's edit mode (see edit_modes.h). Main thread.
#include "editor/edit_modes.h"

#include "editor/fep_view_display.h"
#include "document/harmonics/frequency_pitch.h"
#include "document/tracks/track_table.h"
#include "document/view_ranges.h"
#include "editor/mouse_cursor.h"
#include "editor/notes/note_image_cache.h"
#include "editor/notes/note_waveform_editor.h"
#include "document/analysis/analysis_parameters.h"
#include "gui/toolkit/frame_state.h"

// Leaves waveform mode before reading the old mode, so the comparison uses whatever EditMode holds
// after that call. A switch that crosses the unpitched boundary then reloads the visible ranges
// and asks for a relayout.
void SetEditMode(uint32_t mode, int32_t /*ignored*/) {
    if (mode != kEditModeWaveform) LeaveWaveformMode();
    const uint32_t old = EditMode;
    // Setting the current mode again makes both tests false, so the ranges and note images stay.
    const bool reset = (mode == kEditModeWaveform && old == kEditModeUnpitched) ||
                       ((old == kEditModeUnpitched) != (mode == kEditModeUnpitched));
    EditMode = mode;
    if (reset) {
        if (DLCurrentTrack >= 0) DLTrackSetFrequencyRange(DLCurrentTrack, 0);
        FepPitchRange(-1, -1, &ViewFreqRange[0], &ViewFreqRange[1]);
        // The pitch limits are derived from the frequencies just loaded, so they must follow that
        // call.
        for (int i = 0; i < 2; ++i) ViewPitchRange[i] = FreqToPitch(ViewFreqRange[i], 440.0f);
        NoteImageCacheClear(-1, false);
        RelayoutPending = 1;
    }
    UpdateMouseCursor();
}
