// Recording live value changes of effects while live input records into layers: onto the notes being
// recorded, or onto the track-level entry of one layer with the process-wide table of the last change
// per layer and key. Relies on render/effects/ (track-level entries, note value edits), the live note
// table, the input devices, the live recording's track and timed stop, and playback's time and loop.
// Main thread; callers changing open documents hold the edit lock.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

// The live effect table holds at most this many records.
constexpr uint32_t kLiveEffectRecordLimit = 1024;
// Bit of a layer's flags word: live changes were recorded onto it.
constexpr uint32_t kLayerLiveEffectsRecorded = 0x1000;

// The last live change recorded for one layer and effect key.
struct LiveEffectRecord {
    uint16_t layerId;
    uint64_t key;
    float time;
};

// The live effect table and its count; live input empties it (count 0) when a recording starts or stops.
extern LiveEffectRecord LiveEffectRecords[kLiveEffectRecordLimit];
extern uint32_t LiveEffectRecordCount;
// Raised when a live change was recorded, with the time (seconds) of the last one.
extern bool LiveEffectsChanged;
extern float LiveEffectLastChangeTime;


// Records a live change of the key's values at time (negative: the playback time). While live input
// holds notes being recorded, each of them (record noteRecord, or all for -1) of the recording track
// whose body plays in the layer (any layer for 0), not yet marked when skipFlagged, and played by the
// device when the device keeps its changes to its own notes, gets a point at the time rounded to its
// frame grid (within the note); the record is marked. Otherwise a point of the track-level entry for
// that one layer, filling the points since the layer's last change. device: an input device id, or -1
// for the palette's own calls and the on-screen keyboard. False when nothing is recorded into, or (with
// no notes held) the time lies before the playback start, the layer is not on the current track, or the
// device has no record.
bool DLRecordLiveEffect(int32_t device, EffectKey key, bool single, const float* values, uint16_t layerId,
                        int32_t noteRecord, bool absolute, bool skipFlagged, float time);
