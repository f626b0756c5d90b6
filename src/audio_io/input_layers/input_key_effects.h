// The effects and sounds that the keys of an input device place: the constant edit of one key's list in a
// device's settings for a layer, and the edit of the key chosen while MIDI learn runs (on the master entry,
// or on every selected layer, which is bound to the device). Relies on the input devices' table
// (input_devices.h), MIDI learn (midi_learn.h) and the effect edits of render/effects/. Takes no lock
// but where it says so: callers hold the edit lock. Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "document/effects/effect_entry.h"

struct InputDevice;

// A constant edit (removal when left neutral, clamp on) of the key's entry in the list of MIDI key
// midiKey of the device's settings for the layer id, or a new entry without times. True without doing
// anything when the list cannot be had or midiKey is not below 128; false only when an append fails.
bool InputKeyEffectsEdit(InputDevice* device, uint16_t layerId, uint32_t midiKey, EffectKey key, const float* values,
                         bool absolute);

// For the key chosen while learning, on the device being learnt: with no layer of the current track
// selected its master entry (layer id 0); otherwise every selected layer is bound to the device (its
// input becomes the device) and that layer's entry is edited. Nothing without a chosen key or device.
// Returns true.
bool DLInputEffectsEdit(EffectKey key, bool absolute, const float* values);

// While MIDI learn is on: with a key chosen (state 2), the values are stored on that key under the edit
// lock (DLInputEffectsEdit) and the learnt change counted; true (the palette goes no further) whenever
// learn mode is on, false when it is off.
bool DLLearnKeyEffect(EffectKey key, bool absolute, const float* values);

// While MIDI learn is on: with a key chosen (state 2), the key's entries of the effect are taken off that
// key under the edit lock, on the device being learnt (its master entry with no layer selected, else the
// entries of the selected layers bound to it), and the change counted; true whenever learn mode is on.
bool DLLearnKeyRemoveEffect(EffectKey key);
