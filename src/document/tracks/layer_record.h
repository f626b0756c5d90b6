// The layer record: DLLayer (one instrument layer of a track, at most 512 per track plus the track's
// metronome layer), its effect-list record, the special layer ids, its flag bits and the name length.
// Records only; the lookups, state tests and record operations are in document/tracks/layer_operations.h.
// The records live in the track's layer table (document/tracks/track_table.h); fields change on the main
// thread.
#pragma once

#include <cstdint>

#include "platform/rgb_color.h"

struct EffectEntry;
struct LayerIdList;

// Layer id of the track's metronome layer, and the id that stands for layer 0 in note bodies.
constexpr uint16_t kMetronomeLayerId = 65533;
constexpr uint16_t kLayerZeroId = 65535;

// Bits of DLLayer::flags.
constexpr uint32_t kLayerHidden = 0x02;        // muted: silent in playback and its notes hidden
constexpr uint32_t kLayerSolo = 0x08;          // solo
constexpr uint32_t kLayerNewMark = 0x200;      // set on a layer just added
constexpr uint32_t kLayerSelected = 0x400;     // selected in the layers panel
constexpr uint32_t kLayerRemembered = 0x800;   // selection kept aside by DLStashLayerSelection
constexpr uint32_t kLayerPicked = 0x2000;      // picked for the FepList panel

// Units of a layer name, terminator included.
constexpr uint32_t kLayerNameUnits = 128;

// One effect list of a layer (kind "layer" in project files: no companions are stored).
struct LayerEffectList {
    EffectEntry* entries;     // owned; null when empty
    LayerIdList* companions;  // owned; null for layer lists
    uint16_t count;
    uint16_t capacity;
};

// One layer of a track, in the track's layer table (or the track's metronome layer). Records are
// copied whole when layers move; the effect lists move with them. Fields change on the main thread.
struct DLLayer {
    uint16_t id;                     // instrument definition index 0..1023; kMetronomeLayerId for the metronome
    int16_t level;                   // layer level, 1/128 dB, 0 = unity, -3840..3840
    int16_t levels[3];               // low, middle and high band levels, 1/128 dB
    uint16_t levelSetting;           // the setting stored with the levels
    uint32_t flags;                  // kLayer* bits and the class bits of its definition
    char16_t name[kLayerNameUnits];  // display name
    RGBColor colour;                 // display colour
    int32_t size;                    // row height, 1..100; 6 by default
    int32_t option;                  // bit 0 switches the layer's playback visuals
    uint16_t stem;                   // stem class: 0 vocals, 1 bass, 2 other, 3 drums
    LayerEffectList effectLists[2];  // recording sounds, recording effects; owned, freed by DLLayerFreeEffects
    uint32_t settingWord;            // id of the input device that records into the layer; 0 none
};
