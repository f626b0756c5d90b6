// Effect entries: one per-note effect (its key, its value slots, its time span and its band in the
// editing view), the envelope that can ride on a value slot, and the layer-id lists beside the entries
// of a track's list; and the storage of slots and envelopes: slot arrays from the heap or the editing
// view's pools (effect_pools.h), envelopes that grow, empty and copy, and entries giving back what they
// own. Lists hang on note bodies, note groups, layers and tracks as {entries, count, capacity}; every
// array is a malloc-family allocation so that it can grow in place. Takes no lock: lists of open
// documents are changed under the edit lock and read by rendering under the render-cache lock.
#pragma once

#include <cstdint>

struct EffectEnvelope;

// The 64-bit key of an entry: bits 0-15 effect type, 16-31 high part of a sound id, 32-63 palette id.
// Lists are searched and matched by the whole key.
using EffectKey = uint64_t;

// The effect type of a key (its low 16 bits).
inline uint32_t EffectKeyType(EffectKey key) { return static_cast<uint32_t>(key & 0xFFFF); }

// In a value array handed to an append or an edit: no value is given for this slot (2^31).
constexpr float EffectValueUnset = 2147483648.0f;

// The time (seconds) of the last point that edits put into envelopes, so that the last value holds to
// the end of any note.
constexpr float kEffectFarTime = 999999.0f;

// The most value slots an entry of any type carries.
constexpr uint32_t kEffectValueSlotLimit = 2;

// One parameter value: a constant and, optionally, an envelope added to it over time.
struct EffectSlot {
    float value;               // the constant
    EffectEnvelope* envelope;  // null for a plain constant; owned by the slot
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
    float scale;            // 1.0 when created or cleared; a Shift-drag of the entry's box multiplies it
    uint16_t* noteIds;      // note-body identifiers the editing view keeps with the envelope; owned
    uint16_t noteIdCount;   // entries of noteIds; 65535 = list not in use (reads as empty)
    EffectPoint* points;    // capacity points in ascending time order
};

// Companion of one entry of a track's effect list: the layers of the track the entry acts on.
struct LayerIdList {
    uint16_t* layerIds;  // owned array of count ids; null = the entry acts on every layer
    uint16_t count;
};

// True when a value handed to an append or an edit carries no value.
inline bool EffectValueIsUnset(float value) { return value == EffectValueUnset; }

// Gives entry its current and base slot arrays of n zeroed slots each; the entry's previous slots are
// released first (DLEffectEntryFree). pool 1 or 2: both arrays come from that pool of the editing view
// when it can serve 2n more slots, else from the heap; any other pool number: the heap (n = 0 still
// gets a slot each). Returns true when both arrays exist; on false the entry has no slot arrays.
bool EffectEntryAllocSlots(EffectEntry* entry, uint32_t n, int32_t pool);

// Releases what the entry's slots own, for the value count of its type. Slots that lie in a pool
// block keep their arrays (the pool takes them back on reset): only their envelopes are freed. Heap
// slot arrays are freed with their envelopes and the slot pointers cleared. Key, times and band stay.
// Null is allowed.
void DLEffectEntryFree(EffectEntry* entry);

// Makes room for n points beyond the envelope's count. Without an envelope (*envelope null) one is made
// first: all fields zero, scale 1.0. n = 0 returns true after that. When count + n already fits nothing
// changes; an envelope without points gets n zeroed points; otherwise the points are grown to exactly
// count + n, the added ones zeroed. Returns false when an allocation fails; the envelope then keeps its
// old points (and a new envelope stays made).
bool EffectEnvelopeReserve(EffectEnvelope** envelope, uint32_t n);

// EffectEnvelopeReserve on the slot's envelope.
bool EffectEnvelopeGrow(EffectSlot* slot, uint32_t n);

// Empties the slot's envelope: frees its points and note-id list, count and capacity 0, scale 1.0.
// freeEnvelope: also frees the envelope and clears the slot's pointer. Nothing without an envelope.
void EffectEnvelopeClear(EffectSlot* slot, bool freeEnvelope);

// Frees the envelopes of the n slots of *slots, then the array, and clears the pointer. Nothing for a
// null array. Only for heap arrays.
void EffectSlotArrayFree(EffectSlot** slots, uint32_t n);

// Copies n slots. Full copy: each destination slot takes the source's constant and an envelope of its
// own when the source has one (points, count, scale and note-id list copied); envelopes the
// destination held before are freed. envelopesOnly: the destination constants stay, and each
// destination slot whose source has an envelope gets (or keeps, grown) an envelope that takes the
// source's points, count, scale and note-id list. A note-id list that cannot be copied is left empty.
// Returns true when all n slots were copied; false when an envelope could not grow (the slots before
// it are copied, that slot keeps what it had).
bool EffectSlotsCopy(const EffectSlot* source, EffectSlot* destination, uint32_t n, bool envelopesOnly);
