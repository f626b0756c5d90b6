// Effect entries: one per-note effect (its key, its value slots, its time span and its band in the
// editing view) and the layer-id lists that ride beside the entries of a track's effect list.
// Lists of entries hang on note bodies, note groups, layers and tracks as {entries, count, capacity};
// lists are malloc-family arrays so that they can grow in place. Changed under the edit lock.
#pragma once

#include <cstdint>

struct EffectEnvelope;

// The 64-bit key of an entry: bits 0-15 effect type, 16-31 high part of a sound id, 32-63 palette id.
using EffectKey = uint64_t;

// One parameter value: a constant and, optionally, an envelope added to it over time.
struct EffectSlot {
    float value;               // the constant
    EffectEnvelope* envelope;  // null for a plain constant
};

// One effect of an effect list (40 bytes).
struct EffectEntry {
    EffectKey key;
    EffectSlot* currentSlots;  // the values evaluation reads; envelopes hang only here
    EffectSlot* baseSlots;     // constants the render hooks re-derive the current ones from
    float start;               // seconds on the track's time axis; -1 = not set (the note's span)
    float end;                 // seconds; -1 = not set
    int16_t bandTop;           // editing view band, value x 512
    int16_t bandBottom;
};

// Companion of one entry of a track's effect list: the layers of the track the entry acts on.
struct LayerIdList {
    uint16_t* layerIds;  // owned array of count ids
    uint16_t count;
};
