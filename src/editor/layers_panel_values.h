// What the Layers panel's sliders show and the small queries around the layers: the level and pan of a
// row (the Master, the metronome or a layer of the current track) as slider values and texts, the band
// names. Relies on the current track's layers (document/tracks/track_table.h), its mix values
// (render/mix_gains.h) and the live-input state (document/analysis/input_layer_recording.h). Main thread.
#pragma once

#include <cstdint>
#include <string>

// Row keys of the Master and metronome rows; a layer row's key is its index in the current track's
// layer table.
constexpr uint32_t kLayersMasterKey = 65534;
constexpr uint32_t kLayersMetronomeKey = 65533;

// The level of a row's band in dB, held to -30 .. +30: band -1 the main level, 1..3 the band levels; 0
// for band 0 (the pan), a band above 3 or a row that does not exist. The metronome's values come from the
// input track while a timed stop is pending.
float LayerLevelValue(uint32_t rowKey, int32_t band);
// The row's pan, held to -32767 .. 32767; 0 for a row that does not exist.
float LayerPanValue(uint32_t rowKey);
// Slider value 0..1: band 0 (pan + 32767) / 65534, else (level + 30) / 60.
float LayerSliderValue(uint32_t rowKey, int32_t band);
// Slider text: band 0 "%d%% R" / "%d%% L" (empty at the centre), else "%+.0f dB", empty when the level
// is exactly 0 or reads "+0".
std::u16string LayerSliderText(uint32_t rowKey, int32_t band);
// "Stereo", "Low", "Mid", "High" for bands 0..3; empty above.
std::u16string LayerBandName(int32_t band);

// The index of the layer with the id in the current track, or 0xFFFFFFFF.
uint32_t LayerIndexById(uint16_t id);
