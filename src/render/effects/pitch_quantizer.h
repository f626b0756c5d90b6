// The pitch quantizer: Quantize Pitch (2), Pitch To Scale (3, and the render-time scale correction 61440
// of chord voices) and Flatten Pitch (4) pull a note's per-frame target pitch towards the pitches of the
// scale in force (EffectServiceScaleMaskAtTime, SnapPitchToScale of document/timing/musical_scales.h). Relies on
// render/effects/effect_frame_walk.h, pitch_appliers.h (SetTargetPitch, the note's pitch number) and
// effect_service_hooks.h. No lock; the caller owns the render body.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNote;
struct DLNoteData;
struct EffectPassState;

// Moves the target pitch of frames first, first + step, ... below end within the entry's time limits by
// the amount a = first value / 100 (clamped to 0 .. 1; per frame with an envelope), written with
// SetTargetPitch in `mode`; unvoiced frames stay. Quantize Pitch: each frame's pitch number p moves to
// (1 - a) p + a q, q the in-scale pitch nearest p at the frame's time. Flatten Pitch: each frame above
// 10 Hz moves to a T + (1 - a) p, T the note's pitch number snapped to the scale at offset (a value of
// exactly 1 % puts every frame on T). Pitch To Scale below 2 %: the whole contour is transposed by a of
// the interval from the note's pitch number to T (the Quantize Pitch rule when that interval is 0,
// nothing when it is within 0.001 of it in log frequency). Pitch To Scale from 2 % on: the segmenting
// quantizer (SegmentingQuantizeApply), render bodies only. Nothing for a percussion body, a body
// flagged kNoteDataShiftFrequencies, for Pitch To Scale (3) one whose own list has a palette sound
// (EffectListHasPaletteSound), an inactive entry, an amount of 0 or a bad track (-1 = current).
// True when a frame moved.
bool PitchQuantizeApply(DLNoteData* body, int32_t track, const EffectEntry* entry, const DLNote* note, int32_t mode,
                        int32_t first, int32_t end, int32_t step, float offset);

// True when one of the count entries is a sound (type 224) whose palette entry comes from a Sound
// Palette Fep (EffectServiceSoundFromPaletteFep): such a sound brings its own pitch.
bool EffectListHasPaletteSound(const EffectEntry* entries, uint32_t count);

// The form effect application dispatches types 2, 3, 4 and 61440 to: the state's frame range, step,
// mode and note; a moved frame raises changed and pitch moved, and for the scale corrections (3,
// 61440) snapped.
void PitchQuantizeApplyEntry(DLNoteData* body, int32_t track, const EffectEntry* entry, EffectPassState* state);
