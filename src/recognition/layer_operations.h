// Layers of a track: the DLLayer record (one instrument layer of a track, at most 512 per track plus
// the track's metronome layer), the solo test, releasing a layer's effect lists, setting up the
// metronome layer and the current track's solo state. Relies on document/track_table.h for the
// track's layer table. Main thread, or under the edit lock where notes are read.
#pragma once

#include <cstdint>

#include "platform/rgb_color.h"

struct EffectEntry;
struct LayerIdList;

// Layer id of the track's metronome layer, and the id that stands for layer 0 in note bodies.
constexpr uint16_t kMetronomeLayerId = 65533;
constexpr uint16_t kLayerZeroId = 65535;

// Bits of DLLayer::flags.
constexpr uint32_t kLayerHidden = 0x02;     // hidden, and silent in playback
constexpr uint32_t kLayerSolo = 0x08;       // solo
constexpr uint32_t kLayerSelected = 0x400;  // selected in the layers panel

// Units of a layer name, terminator included.
constexpr uint32_t kLayerNameUnits = 128;

// One effect list of a layer (kind "layer" in project files: no companions are stored).
struct LayerEffectList {
    EffectEntry* entries;     // owned; null when empty
    LayerIdList* companions;  // owned; null for layer lists
    uint16_t count;
    uint16_t capacity;
};

// One layer of a track.
// Interim: the fields the project records carry and the name; height, stem class rules and the input
// device come with the layer operations.
struct DLLayer {
    uint16_t id;                     // instrument definition index; kMetronomeLayerId for the metronome
    int16_t level;                   // 1/128 dB, -3840..3840
    int16_t levels[3];               // three further levels, 1/128 dB
    uint16_t levelSetting;           // the setting stored with the levels
    uint32_t flags;                  // kLayer* bits
    char16_t name[kLayerNameUnits];  // display name
    RGBColor colour;
    int32_t size;                    // first instrument parameter; 6 by default
    int32_t option;                  // second instrument parameter; 0 by default
    uint16_t stem;                   // stem class: 0 vocals, 1 bass, 2 other, 3 drums
    LayerEffectList effectLists[2];  // owned; freed by DLLayerFreeEffects
    uint32_t settingWord;
};

// Whether any layer of the track (-1 = current) has the solo flag; false for a bad track.
bool DLAnyLayerSolo(int32_t track);

// Frees both effect lists of a layer (pointers null, counts 0). Null is allowed.
void DLLayerFreeEffects(DLLayer* layer);

// Fills a layer record as the track's metronome layer: id 65533, name "Metronome"; template, when
// given, is copied first.
// Interim: no colour, levels or metronome sound list; the template's fields are only id, flags, name.
void DLInitMetronomeLayer(DLLayer* layer, const DLLayer* templateLayer);

// Recomputes SomeLayerSolo (document/note_visibility.h) for the current track: true when one of its
// layers is solo. Main thread.
// Interim: the single-audible-layer state is not kept.
void DLUpdateLayerSoloState();
