// The level and stereo appliers of the effect engine: Level scales every amplitude of a frame range by a
// gain in decibels, Stereo Panning moves every pan, Stereo Pass keeps the harmonics whose pan lies near a
// centre (fading them at the window's edges) and silences the rest. Each also has the form effect
// application dispatches to. Relies on render/effects/effect_frame_walk.h and
// document/tracks/level_pan_conversions.h. No lock; the caller owns the render body.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNoteData;
struct EffectPassState;

// The common arguments: body may be null (nothing happens); an entry that is not active
// (EffectEntryIsActive) does nothing. Frames first, first + step, ... below end (body-relative, held to
// the body) are walked; offset is the track time of frame 0, and with the entry's end above 0 only frames
// whose time offset + time step x f lies in [start, end) change. Every layer of every harmonic at a walked
// frame is changed. Percussion bodies take all three.

// Level (6): every amplitude a becomes trunc(min(32767, g x a + 0.5)), g = DecibelsToGain(slot 0 in dB),
// the gain of the frame's value when the slot has an envelope.
void LevelApply(DLNoteData* body, const EffectEntry* entry, int32_t first, int32_t end, int32_t step,
                float offset);

// Stereo Panning (7): the entry is evaluated at every walked frame; every pan becomes
// clamp(pan + trunc(value), -32767, 32767).
void StereoPanApply(DLNoteData* body, const EffectEntry* entry, int32_t first, int32_t end, int32_t step,
                    float offset);

// Stereo Pass (33): the entry is evaluated at every walked frame; centre c = trunc(value / 1.333), window
// [c - 8192, c + 8192] (its sides widened to -36864 and 36864 near the ends of the pan range). A layer
// whose pan lies outside the window falls silent; within 4096 of an edge its amplitude fades linearly
// (truncated) towards that edge; in between it is kept.
void StereoPassApply(DLNoteData* body, const EffectEntry* entry, int32_t first, int32_t end, int32_t step,
                     float offset);

// The forms effect application dispatches to: the state's frame range and step, the note start as the
// offset. They raise no flag.
void LevelApplyEntry(DLNoteData* body, int32_t track, const EffectEntry* entry, EffectPassState* state);
void StereoPanApplyEntry(DLNoteData* body, int32_t track, const EffectEntry* entry, EffectPassState* state);
void StereoPassApplyEntry(DLNoteData* body, int32_t track, const EffectEntry* entry, EffectPassState* state);
