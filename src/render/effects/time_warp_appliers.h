// The duration warps of the time effects: Warp Time stretches the per-frame durations of a body within
// the entry's time limits, Fit To Bars stretches all of them so that the entry's span fills a whole
// number of bars from the bar line at or before its start. Effect application runs them before any
// other effect (DLApplyTimeEffects). Relies on render/effects/effect_frame_walk.h, render/bar_tables.h
// and document/ (bar lines, span lengths) of the current track. No lock; the caller owns the body.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNoteData;

// The duration factor of a Warp Time value: v + 1 for v >= 0, 1 / (1 - v) below 0 (0 gives 1, 1 gives 2,
// -1 gives 0.5).
double DLValueToStretchRatio(double v);

// Warp Time (18): multiplies the duration of each frame of the body whose time t0 + i x time step lies
// within the entry's time limits (every frame when the entry's end is 0 or less) by
// DLValueToStretchRatio(slot 0), evaluated per frame when the slot has an envelope. Percussion bodies
// take it too. Nothing for a null body, an inactive entry or a body without a frame-duration array.
// t0: track seconds of frame 0. Returns true when a duration was changed.
bool DLApplyWarpTime(DLNoteData* body, const EffectEntry* entry, float t0);

// Fit To Bars (32): n = trunc(slot 0 + 0.5) bars (slot 0 evaluated at t0 when it has an envelope). From
// the current track's bar line R at or before the entry's start, the target length L reaches n bar
// lines on (bars past the last line last as long as the last bar); D is the entry's span clamped to
// the track's end; every frame duration of the body is multiplied by L / D unless that lies within
// 0.99 .. 1.01. Nothing for a null body, an inactive entry, a body without durations, n < 1, a current
// track without bar lines or a span of no length. Returns true when the durations changed.
bool DLApplyFitToBars(DLNoteData* body, const EffectEntry* entry, float t0);
