// The segmenting pitch quantizer behind Pitch To Scale from 2 % on: it decides, stretch by stretch,
// whether a sung or played line belongs to the scale pitch above or below it and moves it there
// smoothly. Relies on render/effects/effect_frame_walk.h, effect_service_hooks.h (the scale in force) and
// pitch_appliers.h (SetTargetPitch). Works in arrays it makes and frees within one call; no lock, the
// caller owns the render body.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNoteData;

// Quantizes the target pitch of a render body (nothing on any other body; false then) with amount
// amount (0 .. 1) on track `track` (resolved, >= 0). Pitch numbers, weights (loud frames and turning
// points most) and distances to the neighbouring scale pitches are found for every frame; each frame's
// direction (up or down) follows the weighted distances around it until the line jumps or its error
// changes; the weighted-mean correction is written at frames first, first + step, ... within the entry's
// time limits. With scaleCorrection (the render-time correction of chord voices) the distances down
// count double. True when it ran.
bool SegmentingQuantizeApply(DLNoteData* body, int32_t track, const EffectEntry* entry, float amount,
                             bool scaleCorrection, int32_t mode, int32_t first, int32_t end, int32_t step,
                             float offset);
