// Render-time effect hooks that note rendering and the mixer ask while they render, without changing a
// render body's data themselves: the delay of each Reverb and Delay echo, the voice-shaping entries a
// voice of an added-sound effect gets, and the tails such effects add after a note's end.
// Relies on render/effects/effect_entry.h. Main thread or a render task, under the caller's lock.
#pragma once

#include <cstdint>

#include "render/effects/effect_entry.h"

struct DLNote;
struct DLNoteData;

// Seconds after the note at which echo k (0-based) of the Reverb or Delay entry sounds; 0 or less
// means the echo adds nothing.
// Interim: echoes are not timed yet, so every echo gets 0 (no delay).
float DLEchoDelay(const DLNote* note, const EffectEntry* entry, uint32_t k);

// Appends to the body's own list one entry of `type` (6 Level, 15 Shift Pitch, 24 delay by a note value
// or 61440 scale correction) shaping voice k of addedEntry, with addedEntry's time span. recordParameter:
// voice k's parameter from its voice record (null: addedEntry's constants stand in); voiceParameter: the
// renderer's value for the voice. Returns true when an entry was appended.
// Interim: voice-shaping entries are not built yet; nothing is appended (false).
bool DLAddVoiceEntry(uint32_t type, DLNoteData* body, const EffectEntry* addedEntry, uint32_t k,
                     const float* recordParameter, float voiceParameter);

// Raises *reverbTail and *delayTail (seconds, in/out) to at least the tails the entry adds after a
// note's end on the track (-1 = current) with the given bar length (seconds); combosFixed: combos count
// with the fixed tails instead of their steps.
// Interim: tails are not computed yet; both values are left as they are.
void DLEffectTails(const EffectEntry* entry, int32_t track, float barLength, float* reverbTail, float* delayTail,
                   bool combosFixed);
