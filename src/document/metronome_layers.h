// The application's two metronome layers as data: the one new tracks copy for playback and the one a
// timed recording into an input layer uses, each owning its effect lists (the recording-sounds list
// holds the metronome's sound). The status file keeps both between runs; recognition/metronome_layer.h
// copies a document's metronome layer into them. Main thread.
#pragma once

#include <cstdint>

#include "document/tracks/layer_record.h"

// The metronome state for playback (the one new tracks copy), and for timed recordings into an input
// layer.
extern DLLayer PlaybackMetronomeLayer;
extern DLLayer RecordingMetronomeLayer;

// The metronome layer of new tracks (which 0) and the one kept for timed recordings (1); null for any
// other value.
DLLayer* MetronomeLayer(int32_t which);

// Frees the effect lists of both layers and makes each an empty record again.
void ClearMetronomeLayers();
