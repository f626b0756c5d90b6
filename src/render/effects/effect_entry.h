// Effect entries: one per-note effect (its key, its value slots, its time span and its band in the
// editing view), the envelope that can ride on a value slot, and the layer-id lists that ride beside the
// entries of a track's effect list; and where an entry's slot arrays and an envelope's points come from.
// Lists of entries hang on note bodies, note groups, layers and tracks as {entries, count, capacity};
// entries, slot arrays, envelopes and their arrays are malloc-family allocations so that they can grow
// in place. Changed under the edit lock.
#pragma once

#include <cstdint>

struct EffectEnvelope;

// The 64-bit key of an entry: bits 0-15 effect type, 16-31 high part of a sound id, 32-63 palette id.
using EffectKey = uint64_t;

// The effect type of a key (its low 16 bits).
inline uint32_t EffectKeyType(EffectKey key) { return static_cast<uint32_t>(key & 0xFFFF); }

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

// One point of an envelope.
struct EffectPoint {
    float time;   // seconds after the entry's start, before the caller's time scale
    float value;  // added to the slot's constant
};

// The point list of one value slot, owned by the slot that points at it.
struct EffectEnvelope {
    uint32_t count;         // points in use
    uint32_t capacity;      // points allocated
    float scale;            // 1.0 when created; a Shift-drag of the entry's box multiplies it
    uint16_t* noteIds;      // note-body identifiers the editing view keeps with the envelope; owned
    uint16_t noteIdCount;   // entries of noteIds; 65535 = list not in use (reads as empty)
    EffectPoint* points;    // capacity points in ascending time order
};

// Companion of one entry of a track's effect list: the layers of the track the entry acts on.
struct LayerIdList {
    uint16_t* layerIds;  // owned array of count ids; null = the entry acts on every layer
    uint16_t count;
};

// Gives entry its current and base slot arrays of n zeroed slots each. pool: 1 or 2 for the short-lived
// slot pools of the editing view, any other number for the heap. Returns true when both arrays exist;
// on false the entry has no slot arrays.
bool EffectEntryAllocSlots(EffectEntry* entry, uint32_t n, int32_t pool);

// Makes room for n points beyond the envelope's count. Without an envelope (*envelope null) one is made
// first: all fields zero, scale 1.0. n = 0 returns true after that. When count + n already fits nothing
// changes; an envelope without points gets n zeroed points; otherwise the points are grown to exactly
// count + n, the added ones zeroed. Returns false when an allocation fails; the envelope then keeps its
// old points (and a new envelope stays made).
bool EffectEnvelopeReserve(EffectEnvelope** envelope, uint32_t n);
