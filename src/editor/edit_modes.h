// Switching the editor's edit mode (EditMode, document/selection/edit_mode.h: which tool the pointer acts with in
// the editing view); the switch gives the unpitched mode (64) its own visible frequency range. Relies on
// the analysis's frequency range (document/analysis/analysis_parameters.h), the Fep's stored ranges
// (editor/fep_view_display.h) and the note image cache. Main thread.
#pragma once

#include <cstdint>

#include "document/selection/edit_mode.h"

// Sets EditMode. Entering or leaving mode 64 (and 512 from 64) resets the ranges: the current track's
// display limits are set for the new mode, ViewFreqRange is reloaded from the current Fep's stored pair
// for that mode family (its pitch numbers follow), every note image is dropped and the view is laid out
// again at the next frame. Then the pointer cursor is chosen again. ignored has no effect.
// Any mode but 512 first leaves the note waveform mode (LeaveWaveformMode).
void SetEditMode(uint32_t mode, int32_t ignored);
