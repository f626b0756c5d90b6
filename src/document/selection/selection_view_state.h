// The editing view's state around the selection: whether a rubber band runs, the time-range-only mark,
// the edit mode a script chose and the highlight hooks that group and layer-group changes call. The
// rubber band (editor/drag/rubber_band.h), the scripts' View and the selection operations set them; the
// selection code and the sound tools read them. Main thread.
#pragma once

#include <cstdint>

// Set while a rubber-band selection runs (editor/drag/rubber_band.h); the selection is then not reordered.
extern uint8_t RubberBandActive;

// The selection is a time range only: the rubber band's time-range-only result, the mark a track switch
// restores with the saved range. Clearing the selection with its range collapsed clears it.
extern bool ViewRangeSelectionFlag;

// The mode a script last passed to View.set_edit_mode (0..5; 5 lets the sound tools act on the
// selection); 0 at start.
extern uint32_t ScriptViewMode;

// Set when the time selection, not the selected notes, gives a ranged playback its range; 0 at start.
// Moving the pointer from the transport clears it.
extern uint8_t TimeSelectionFirst;

// The Sound Palette's selection-dependent target flag, its zero-length flag (PaletteZeroLengthFlag):
// while it is set, a time selection of length 0 (start equal to end) counts as no selection, so the
// palette's titles name the layers it acts on and its sliders show their knobs. Clearing the selection
// clears it. Nothing in the palette sets it, so it stays clear; its readers and the reset keep to it.
extern bool PaletteSelectionTargetFlag;

// Hooks called after group and layer-group selection changes. They do nothing: the view redraws its
// group highlights from the model on every frame.
void GroupHighlightRefreshStub();
void LayerGroupHighlightRefreshStub();
