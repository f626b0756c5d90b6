// The layer selection of the layers panel: selecting a layer with the panel's click rules (Command
// toggles, Shift selects a range from the anchor), keeping the selection aside and bringing it back,
// and selecting every layer. After each change the notes of unselected layers leave the note selection
// where the rules say so, the input devices follow the layers and the panels are rebuilt.
// Relies on document/tracks/layer_operations.h, recognition/layer_note_selection.h, platform/key_state.h,
// audio_io/input_device_layers.h, editor/side_panels.h and document/tracks/track_change_mark.h. Main thread.
#pragma once

#include <cstdint>

// The index of the last layer selected without Command or Shift; -1 none.
extern int32_t LayerRangeAnchor;

// Selects the current track's layer with the id (Command and Shift read from the keyboard):
// 1. with modifierSwitch the selection is cleared unless Command or Shift is held; without it only
//    when Command is held (clearing takes the selected flag from every layer and the metronome layer);
// 2. a missing layer stops here;
// 3. fromList: without Command and Shift the layer's index becomes the anchor; with either, only when
//    there is no anchor or no layer is selected; with Shift every layer from the anchor to the index is
//    selected;
// 4. a layer that was selected stays selected when clearing found at least two selected and Command is
//    not held, else it is unselected; a layer that was not selected, or any layer when not fromList,
//    is selected;
// 5. the notes of unselected layers leave the note selection; the input devices, controller positions,
//    devices panel (the layer's own device), side panels and Sounds panel follow.
void DLSelectLayer(uint16_t id, bool fromList, bool modifierSwitch);

// Moves the selected flag of every layer of the track (-1 = current), the metronome layer's too, into
// the remembered flag, clearing the selected flag.
void DLStashLayerSelection(int32_t track);
// Moves the remembered flags back into the selected flags.
void DLRestoreLayerSelection(int32_t track);
// Selects every layer of the track (not the metronome layer).
void DLSelectAllLayers(int32_t track);
