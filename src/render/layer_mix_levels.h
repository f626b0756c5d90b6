// Setting and reading the mix levels and pans of the current track's layers and of the track itself
// (layer id 65534), as the layers panel's sliders and the scripts change them. A change marks the track
// changed and asks for the side panels to be built again (a SidePanelsRebuild change record); the
// mixer picks it up at its next block. Relies on document/tracks/layer_operations.h, render/mix_gains.h,
// document/tracks/track_change_mark.h and document/document_changes.h. Main thread.
#pragma once

#include <cstdint>

// The layer id that names the current track's own levels and pan.
constexpr uint16_t kTrackMixLayerId = 65534;
// Levels are held to +-30 dB in 1/128 dB.
constexpr int32_t kMixLevelLimit = 3840;

// Sets a level of the layer (or of the track for id 65534) on the current track: which -1 is the master
// level, 1, 2 and 3 the bass, middle and treble bands; any other which changes nothing at all. The value
// is dB x 128 rounded half away from zero and held to -3840 .. 3840. Then the track is marked changed
// and the side panels are rebuilt; a layer the track lacks only rebuilds the panels.
void LayerSetLevel(uint16_t layerId, int32_t which, float dB);

// Sets the pan of the layer (or of the track for id 65534) from percent (-100 left .. 100 right):
// percent x 327.67 rounded half away from zero and held to -32767 .. 32767; then as LayerSetLevel.
void LayerSetPan(uint16_t layerId, float percent);

// The stored level / 128 in dB; 0.0 for a which other than -1, 1, 2, 3 or a missing layer.
float LayerGetLevel(uint16_t layerId, int32_t which);

// The stored pan / 327.67 in percent; 0.0 for a missing layer.
float LayerGetPan(uint16_t layerId);
