// Muting and soloing the layers of the current track, and clearing both. A muted layer is silent and
// its notes hidden; while some layer is solo only the solo layers sound. Each change takes the notes
// that can no longer be seen out of the selection, marks the track changed, rebuilds the side panels
// and recomputes the solo state (SomeLayerSolo, SingleAudibleLayer).
// Relies on document/tracks/layer_operations.h, recognition/layer_note_selection.h, editor/side_panels.h,
// editor/notes/note_image_cache.h and document/tracks/track_change_mark.h. Main thread.
#pragma once

#include <cstdint>

// Mutes the layer: its notes leave the selection first. The metronome layer just gets its mute flag.
// Another layer: while some other layer is solo nothing more happens; else it is muted and loses its
// solo flag. A missing layer changes nothing but the solo state.
void DLMuteLayer(uint16_t id);

// Unmutes the layer: the metronome layer loses its mute flag; another layer, unless some other layer
// is solo, loses its mute flag.
void DLUnmuteLayer(uint16_t id);

// Makes the layer solo and unmuted; the notes of every layer that is not solo leave the selection.
void DLSoloLayer(uint16_t id);

// Takes away the layer's solo flag; while another layer is still solo its notes leave the selection.
void DLUnsoloLayer(uint16_t id);

// Clears mute and solo of every layer of the current track and clears all note images.
void DLClearLayerMuteSolo();
