// Evolving effects: a note whose own list holds an evolving entry (type 14) has effect values of types
// 0 to 13 varied while it plays. A per-layer variation table, re-drawn at every loop pass with the C
// library's rand, gives each type its two target values, length codes and place; each playback block
// moves the note's current values towards the targets, while the base values keep what the user set and
// come back at the next pass. Relies on the current track's layers, the notes' effect lists and the
// evolving settings of the current Fep (document/feps/fep_list_table.h). Playback thread under the render-cache
// lock, or main thread at playback start; the variation table has no lock of its own.
#pragma once

#include <cstdint>

struct DLNote;
struct EffectEntry;
struct FepValueSlot;
struct NoteSet;

// The evolving-effects entry (kEffectEvolving, effect_class_tests.h) of a note body's own list: first
// value the amount in percent, the lowest bit of the second the direction of the moves.
// Effect types 0 .. kEvolvingTypeCount - 1 evolve.
constexpr uint32_t kEvolvingTypeCount = 14;

// One type's variation for one layer.
struct EvolvingVariation {
    float valueA;
    float valueB;
    int32_t lengthCodeA;
    int32_t lengthCodeB;
    uint8_t place;  // 0..13, each given once per layer
};

// The per-type settings of the current Fep or FepCut (the 14 value slots every Fep carries: value =
// amount, enabled), or null when there is no current Fep.
const FepValueSlot* DLEvolvingSettings();

// The variation record of type t for the layer at index layerIndex of the current track, or null
// before the first loop pass or outside the table.
const EvolvingVariation* DLEvolvingVariation(uint32_t layerIndex, uint32_t type);

// Whether the entry's base values are active: a base constant differs from its neutral value by more
// than 0.001, or a base slot has an envelope.
bool DLEffectBaseIsActive(const EffectEntry* entry);

// Re-draws the variation table for the current track's layers and puts evolved values back to what the
// user set: for the set's notes; without a set for every note of the current track, or, when the
// current Fep's range is valid and ends more than 0.001 s after the playback loop's end, for the notes
// placed across that range. Evolving entries get their direction cleared. Called when playback starts
// and at each loop wrap.
void DLLoopPassEffects(const NoteSet* set);

// Advances the evolving effects of one note by a playback block of blockSeconds before it is rendered:
// the types whose place is within trunc(amount x 6) move their first current value towards the layer's
// target at the pace of their length code; the others are zeroed (an active base) or removed.
void DLEvolveNoteEffects(DLNote* note, float blockSeconds);
