// The repair appliers of the effect engine, which work on the repair buffer: each harmonic's summed
// layer level per frame in the compressed amplitude domain (DLRepairBufferFill), written back over the
// layers once every repair has run (DLRepairBufferWriteBack). This file holds the repairs that work
// across the harmonics of one frame (Tones & Hum, Overtone Level, Fundamental Level) and the dispatch of
// all five; repair_bump_cuts.h holds those that work along a harmonic's frames. Relies on
// render/effects/repair_buffer.h, effect_frame_walk.h and effect_service_hooks.h (series shaping). No
// lock; the caller owns the render body and its scratch buffer.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNoteData;
struct EffectPassState;

// Tones & Hum (51), at frames within the entry's time limits, v the value in Hz at the frame: across
// the frame's pre-effect harmonic levels, each peak (never the fundamental of a pitched body; a
// percussion body's may be cut) whose width at half its height, measured between the frequencies of
// its edge harmonics, is narrower than v is held under the line between the valleys on either side.
// Then the copy takes the result. buffer, copy: harmonic-major (h x F + f); offset: the track time of
// frame 0. False, with nothing done, for an inactive entry, a body that is not a render body, or no
// buffer.
bool TonesHumApply(DLNoteData* body, const EffectEntry* entry, float* buffer, float* copy, float offset);

// Overtone Level (52), at frames 0, step, ... within the entry's time limits, v the value at the frame in
// level steps (10 doubles): v >= 0 boosts each overtone at least as strong as both neighbours and more
// than twice as strong as one of them, up to 2^(v / 10) times its level; v < 0 pulls the overtones
// towards the analysis' shaped harmonic series, never below 2^(v / 10) times their level. With step 1
// and two harmonics or more, an overtone's one-frame blips between silent frames are then silenced in
// the layers themselves. Same refusals as TonesHumApply.
bool OvertoneLevelApply(DLNoteData* body, const EffectEntry* entry, float* buffer, float* copy, int32_t step,
                        float offset);

// Fundamental Level (53), at frames 0, step, ... within the entry's time limits, with v the value in
// percent at the frame: below 0 the fundamental's level is scaled by max(0, 1 + v / 100); otherwise it
// is raised to at least v / 100 of the summed levels of harmonics 1 and 2 (those that exist). buffer is
// the repair buffer (harmonic-major, harmonic h at frame f at h x F + f); copy is not used. False, with
// nothing done, for an inactive entry, a body that is not a render body or has no harmonics, or no
// buffer.
bool FundamentalLevelApply(DLNoteData* body, const EffectEntry* entry, float* buffer, float* copy, int32_t step,
                           float offset);

// The form effect application dispatches the repairs (types 50 to 54) to in the repair pass: the
// state's repair buffer and its second array, frame step and note start.
void RepairApplyEntry(DLNoteData* body, int32_t track, const EffectEntry* entry, EffectPassState* state);
