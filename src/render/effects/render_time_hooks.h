// Render-time effect hooks that note rendering and the mixer ask while they render, without changing a
// render body's data themselves: the delay of each Reverb and Delay echo (its step measured in the
// track's beats), the voice-shaping entries a voice of an added-sound effect gets, and the tails such
// effects add after a note's end. Relies on document/effects/effect_entry.h, the track's time signature
// and bar lines, and the Sound Palette for combos. Main thread or a render task, under the caller's lock.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNote;
struct DLNoteData;

// Semitone offset of a Harmony voice for an interval index: round(index) 0..5 picks -24, -12, 0, 3, 12
// or 24; any other index gives 0.
float DLHarmonyInterval(float index);

// One Delay step in seconds: a beat (bar length / time-signature numerator, or / (numerator / 3) for
// compound metres: numerator divisible by 3 and at least 6) x 0.25 x max(1, noteValue). track: -1 =
// current; a track without a time signature counts four beats to the bar.
float DLDelayStep(int32_t noteValue, int32_t track, float barLength);

// Seconds after the note at which echo k (0-based) of the Reverb or Delay entry sounds, from the entry's
// values at the note's start. Reverb with T its first value and n = trunc(second value x 0.5) early echoes
// (none when T <= 0.005): T + 0.5 T k for k < n, then T + 0.5 T n + 0.25 T (k - n). Delay: one Delay
// step of round(first value) for each echo, k + 1 steps. Other types and a missing note give 0.
float DLEchoDelay(const DLNote* note, const EffectEntry* entry, uint32_t k);

// Appends to the body's own list one entry of `type` shaping voice k of addedEntry, with addedEntry's
// time span. recordParameter: voice k's parameter from its voice record (null: addedEntry's constants
// stand in); voiceParameter: the renderer's value for the voice (a Chord voice's semitones).
// Level (6): Delay voice -5 (k + 1) dB; Reverb voice -60 / (rp + 2) x (k + 1) dB (-6 (k + 1) without rp);
// Harmony voice rp or the added second constant. Shift Pitch (15): Chord voice voiceParameter semitones;
// Harmony voice DLHarmonyInterval(rp or the added first constant); an envelope on the added first slot is
// carried over relative to the new constant. 24 (delay by a note value): rp or the added second
// constant, then k + 1. 61440 (scale correction): 100. Returns true when an entry was appended; false
// for a pair that adds nothing or a full list.
bool DLAddVoiceEntry(uint32_t type, DLNoteData* body, const EffectEntry* addedEntry, uint32_t k,
                     const float* recordParameter, float voiceParameter);

// Raises *reverbTail and *delayTail (seconds, in/out) to at least the tails the entry adds after a
// note's end on the track (-1 = current) with the given bar length (seconds): Reverb first value x
// round(second value); Delay DLDelayStep(round(first value)) x trunc(second value). A combo counts its
// Reverb, Delay and combo steps at its own position; with combosFixed those steps count with the fixed
// tails (DLFixedReverbTail, DLFixedDelayTail) instead.
void DLEffectTails(const EffectEntry* entry, int32_t track, float barLength, float* reverbTail, float* delayTail,
                   bool combosFixed);

// Length in seconds of an evolving-effect length code in a bar of barLength on the current track's
// metre: 1 beat / 8, 2 beat / 4, 3 beat / 2, 4 a beat, 5 two beats, 6 four beats, 7 -1 (never moves),
// anything else 0 (jumps).
float DLNoteLengthForCode(int32_t code, float barLength);
