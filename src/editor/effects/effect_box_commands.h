// The editor's clipboard and delete commands while temporal effect editing is on (the point list holds
// boxes): copying one listed box's value, pasting a copied value into every listed box, deleting the
// listed boxes' envelopes and then the effects themselves, and making a clicked layer a source of the
// anchor box's loudness envelope. Owns EffectClipboardSlot. Relies on the temporal effect edit state,
// the effect lists of notes, groups and the track, the note clipboard's kind and the edit brackets.
// Main thread, inside a command.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

// The copied effect value: a constant and the envelope that rides on it; the envelope object is kept
// between copies (only its points are replaced).
extern EffectSlot EffectClipboardSlot;

// With exactly one listed box: copies its value slot with its envelope into EffectClipboardSlot. False
// when not exactly one box is listed, its owner is gone, or the copy fails (the clipboard's kind then
// becomes nothing).
bool CopyTemporalEffect();

// False when temporal effect editing is off (the caller pastes notes instead); true otherwise. With a
// copied effect value on the clipboard every listed box's slot takes it; with exactly one copied note
// every listed box gets an envelope of one point a frame derived from the note rendered with its
// effects (pitch offsets in semitones, levels in dB, -193 at silence, or the mean pan; other types scale
// the pitch offsets by their maximum); the envelopes then have no source list. A paste of anything else
// pastes nothing into the boxes. Stops at the first box whose owner is gone.
bool PasteIntoTemporalEffects();

// False when there is no current track, MIDI learn is on or no box is listed; true otherwise. Stores one
// undo step for the selection; the first Delete drops the listed boxes' envelopes (the effects stay,
// constant); when none had points, the effects themselves are removed from their owners (the indexes of
// later listed boxes of the same owner follow) and editing ends.
bool DeleteTemporalEffects();

// A click on layer `id` in the layers panel while a box is under the pointer: the anchor box becomes the
// only listed box and the layer becomes the only source (with Command held: one more source) of its
// value slot's envelope, which is then rebuilt to follow the sources' loudness. False when id is 0 or
// no box is under the pointer (the click is not taken); true otherwise.
bool AddEffectSourceLayer(uint16_t id);
