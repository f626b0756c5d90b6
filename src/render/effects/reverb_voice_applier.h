// The Reverb voice applier: shapes one echo voice of a Reverb, which note rendering has already made as
// a render body of its own and delayed: its place in the stereo field, how much its pitch and harmonic
// frequencies waver (from a fixed table of pseudo-random numbers, the same on every run), and the fade
// of its tail. Relies on render/effects/effect_frame_walk.h. No lock; the caller owns the render body.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNoteData;
struct EffectPassState;

// Number of entries of the jitter table; a voice starts reading it at trunc(8192 / 15 x voice index).
constexpr uint32_t kReverbJitterTableSize = 8192;

// Entry i (taken modulo the table size) of the jitter table: a fixed integer in [0, 10^9).
uint32_t ReverbJitterAt(uint32_t i);

// Reverb (8) on voice `voice` of the entry: the reverb time R (seconds) and voice count K are taken once
// at the time offset. A dry reverb (R <= 0.005) places every voice; otherwise the first trunc(K / 2)
// voices are placed and the rest spread. A placed voice's pans move by 2048 x (voice div 2), to the
// right for an odd voice and the left for an even one; a spread voice's pans move at random within
// +-W x 2048 (W = min(8, 2^(voice + 1))) and its last trunc(2R / time step + 0.5) frames fade linearly
// towards silence. Spread voices, and every voice of a dry reverb, also have their harmonic
// frequencies and (pitched bodies only) target pitch jittered by up to W x pitch / 69.26862 / 2 Hz; a
// percussion body keeps its frequencies. Frames first, first + step, ... below end within the entry's
// time limits; offset is the track time of frame 0. Nothing happens for a null body or inactive entry.
void ReverbVoiceApply(DLNoteData* body, const EffectEntry* entry, int32_t first, int32_t end, uint32_t voice,
                      int32_t step, float offset);

// The form effect application dispatches to: acts only on a voice whose added-sound entry is a Reverb,
// with the state's voice index, frame range and step and the note start as the offset.
void ReverbVoiceApplyEntry(DLNoteData* body, int32_t track, const EffectEntry* entry, EffectPassState* state);
