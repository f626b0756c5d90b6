// The instrument definition table: what a new layer of each id 0..1023 starts with (name, colour, row
// height, playback-visuals switch, class flags, the recording sounds and effects and the recording input
// device). Only the records live here; filling, registering and the class flags found from a name are
// recognition/instrument_definitions.h's, and the file that keeps them recognition/instrument_list_file.h's.
// Main thread: the table is not guarded.
#pragma once

#include <cstdint>

#include "platform/rgb_color.h"

struct EffectEntry;

// The number of instrument type ids.
constexpr uint16_t kInstrumentTypeCount = 1024;

// What a new layer of one id starts with. Owned by InstrumentDefinitionTable.
struct InstrumentDefinition {
    char16_t* name;                     // malloc-family, owned; null = the id is free
    RGBColor colour;
    int32_t height;                     // row height 1..100
    int32_t playbackVisuals;            // bit 0 switches the layer's playback visuals
    uint32_t flags;                     // class flags and the flags registering callers OR in
    EffectEntry* recordingSounds;       // sounds applied when recording into the layer; owned
    EffectEntry* recordingEffects;      // effects applied when recording into the layer; owned
    uint16_t recordingSoundsCount;
    uint16_t recordingEffectsCount;
    uint16_t recordingSoundsCapacity;
    uint16_t recordingEffectsCapacity;
    uint32_t inputDeviceId;             // input device recording into the layer; 0 none
};

// The definitions of layer ids 0..1023.
extern InstrumentDefinition InstrumentDefinitionTable[kInstrumentTypeCount];

// The definitions of layer ids 0..1023.
extern InstrumentDefinition InstrumentDefinitionTable[kInstrumentTypeCount];
