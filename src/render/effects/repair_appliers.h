// The repair appliers of the effect engine, which work on the repair buffer: each harmonic's summed
// layer level per frame in the compressed amplitude domain (DLRepairBufferFill), written back over the
// layers once every repair has run (DLRepairBufferWriteBack). Relies on render/effects/effect_frame_walk.h
// and effect_scratch_table.h. No lock; the caller owns the render body and its scratch buffer.
#pragma once

#include <cstdint>

#include "render/effects/effect_entry.h"

struct DLNoteData;
struct EffectPassState;

// Fundamental Level (53), at frames 0, step, ... within the entry's time limits, with v the value in
// percent at the frame: below 0 the fundamental's level is scaled by max(0, 1 + v / 100); otherwise it
// is raised to at least v / 100 of the summed levels of harmonics 1 and 2 (those that exist). buffer is
// the repair buffer (harmonic-major, harmonic h at frame f at h x F + f); copy is not used. False, with
// nothing done, for an inactive entry, a body that is not a render body or has no harmonics, or no
// buffer.
bool FundamentalLevelApply(DLNoteData* body, const EffectEntry* entry, float* buffer, float* copy, int32_t step,
                           float offset);

// The form effect application dispatches the repairs to in the repair pass: the state's repair buffer
// and its second array, frame step and note start.
void RepairApplyEntry(DLNoteData* body, int32_t track, const EffectEntry* entry, EffectPassState* state);
