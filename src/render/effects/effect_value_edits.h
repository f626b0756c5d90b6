// Putting effect values where they belong: the constant and point edits of one entry (the point edit is
// how a value changed at a moment, as live input does, steps the value from then on), and the setters
// that create or edit the entry of a key on a note body, a note group or a layer. Values come as three
// f32 (EffectValueUnset leaves one alone); absolute off means offsets from the neutral values. A
// percussion body never takes an effect that does not act on percussion: its entry of that key is
// removed instead and the setter fails. Relies on render/effects/ (lists, appends, neutrality, keys).
// Takes no lock: callers changing open documents hold the edit lock. Main thread.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLLayer;
struct DLNote;
struct NoteGroupNode;

// Sets the values of entry index of the list {*entries, *companions or null, *count}. time < 0: a
// constant edit (the constant becomes v, or constant + v without absolute; base alike), then the clamp
// when asked and, with removeWhenNeutral, the removal of an entry left neutral. time >= 0: each given
// value is written as a point at time into its slot's envelope: a slot without envelope gets the step
// from its constant to the value at that time, held to kEffectFarTime; a point within one analysis
// frame after an earlier point of this recording (since, seconds; negative: none) replaces it, and with
// fill the points recorded since then take the new value too. Returns false for a bad index.
bool EffectEntryEditValues(EffectEntry** entries, LayerIdList** companions, uint16_t* count, int32_t index,
                           bool removeWhenNeutral, const float* values, bool absolute, bool fill, bool clamp,
                           float time, float since);

// Sets the key's constants on the note's body: an existing entry gets a constant edit, otherwise a new
// entry spans [start, end), or the note's span when end is negative. False without body, for an effect
// a percussion body refuses, or when the list is full.
bool DLNoteEffectsEdit(DLNote* note, EffectKey key, bool removeWhenNeutral, bool clamp, bool absolute,
                       const float* values, float start, float end);

// Sets the effect on the note's body from onset (seconds) on: an existing entry gets a point edit at
// onset (removeWhenNeutral on, no fill, no clamp); otherwise a new entry over the note's span holds the
// value back until onset. Same failures as DLNoteEffectsEdit.
bool DLNoteEffectSet(DLNote* note, EffectKey key, bool absolute, float onset, const float* values);

// A constant edit of the group's entry of the key, or a new entry over the group's span.
bool NoteGroupEffectsEdit(NoteGroupNode* group, EffectKey key, bool removeWhenNeutral, bool clamp, bool absolute,
                          const float* values);

// A constant edit (clamp on) of the layer's entry of the key, or a new entry without times: on the
// layer's recording-effects list while an audio input records into it (the metronome layer aside),
// else on its sounds list. resolveSound is for live recording: the entry's sound source is then loaded
// (EffectServiceResolveSoundSource). False only when an append fails.
bool DLLayerEffectsEdit(DLLayer* layer, EffectKey key, bool removeWhenNeutral, const float* values, bool absolute,
                        bool resolveSound);

// DLLayerEffectsEdit with the three values given one by one.
bool DLLayerEffectsEditValues(DLLayer* layer, EffectKey key, bool removeWhenNeutral, bool absolute,
                              bool resolveSound, float value0, float value1, float value2);

// Removes the first entry of the key from the layer's list (the one DLLayerEffectsEdit would edit).
// Returns true.
bool DLLayerRemoveEffect(DLLayer* layer, EffectKey key);

// Adds amount (seconds) to the time of every point of every envelope of the entry's current slots,
// except points at kEffectFarTime.
void EffectEntryShiftEnvelopes(EffectEntry* entry, float amount);
