// Vibrato and Slide Pitch: the appliers that bend a note's per-frame target pitch over time through one
// frame walk and a pitch function, the vibrato oscillator (its depth weighted by the note's loudness) or
// the slide. Relies on render/effects/effect_frame_walk.h and pitch_appliers.h (SetTargetPitch, the
// note range). No lock; the caller owns the render body.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNoteData;
struct EffectPassState;

// A pitch function: the new pitch of a frame `elapsed` seconds after the bend's origin, in a note of
// `duration` seconds, from its pitch (Hz) and the entry's first two values at the frame.
using PitchCurveFunction = double (*)(double elapsed, double duration, double pitch, double first, double second);

// The vibrato oscillator: pitch x 2^((depth x sin(2 pi rate elapsed) - depth / 3.75) / 12), depth in
// semitones (0.15 when 0), rate in Hz (7 when 0); it swings around a centre slightly flat.
double VibratoPitch(double elapsed, double duration, double pitch, double depth, double rate);

// The slide: pitch x 2^(slope x elapsed / 12), slope in semitones per second (2 / duration when 0).
double SlidePitch(double elapsed, double duration, double pitch, double slope, double unused);

// Bends frames first, first + step, ... below min(end, F) (F = 1 for a percussion body) within the
// entry's time limits; offset is the track time of frame 0. The entry is evaluated at every frame;
// frames whose first value or pitch is 0 stay. The bend's clock starts at the entry's start (when its
// end is above 0) or at offset. With the vibrato, the depth is scaled by the note's mean summed level
// over the frames within a quarter of the oscillator's period of the frame, / 4096, at most 1. New
// pitches keep to 33 .. 2217 Hz and are written with SetTargetPitch in `mode`. True when a frame was
// written. Nothing happens for a null body, a body without pitch or an inactive entry.
bool PitchCurveApply(DLNoteData* body, const EffectEntry* entry, PitchCurveFunction function, int32_t mode,
                     int32_t first, int32_t end, int32_t step, float offset);

// The form effect application dispatches Vibrato (1) and Slide Pitch (5) to: the state's frame range,
// step and render mode, the note start as the offset; a written frame raises changed and pitch moved.
void PitchCurveApplyEntry(DLNoteData* body, int32_t track, const EffectEntry* entry, EffectPassState* state);
