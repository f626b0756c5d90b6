// The appliers that move a note's frames: Clip Start drops the opening of a note (later frames move
// forward, the freed frames at the end fall silent), the voice delay moves a voice's frames later by a
// musical note value (the frames before it fall silent; Delay echoes use it), and Reverse mixes each
// frame with its mirror frame, up to swapping them. Relies on render/effects/effect_frame_walk.h,
// render/bar_tables.h and document/tracks/track_table.h (the current track's bars and metre). No lock; the
// caller owns the render body.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNoteData;
struct EffectPassState;

// The common arguments: body may be null (nothing happens); an entry that is not active
// (EffectEntryIsActive) does nothing. first, end: a body-relative frame range, held to the body; step:
// the frame step (1 in rendering); offset: the track time of frame 0. With the entry's end above 0 a
// frame takes part only when its time offset + time step x f lies in [start, end).
// A moved frame carries both per-frame pitch arrays, its duration when the body has durations, and for
// every layer of every harmonic the amplitude, phase pair, pan and frequency; a percussion body keeps its
// one pitch and its one frequency per layer where they are.

// Clip Start (23): n = slot 0 (seconds, evaluated at the first frame's time when it has an envelope)
// over the time step, rounded half away from zero and held to [0, F]. Frames f from first below
// min(end, F - n) take the data of frame f + n; then the amplitudes from frame max(first,
// (F - n) / step^2) below end fall silent. Nothing when n is 0.
void ClipStartApply(DLNoteData* body, const EffectEntry* entry, int32_t first, int32_t end, int32_t step,
                    float offset);

// The voice delay (24): k = trunc(slot 0 + 0.5) (note value, 6 = one beat, each step below halves it),
// c = slot 1 rounded (how many of them); the delay is c x B / (N x 2^(6 - k)) seconds, B the length of
// the current track's bar at the body's middle and N its metre's numerator; n = the delay in frames,
// rounded and held to [0, F]. Frames from (end - 1) / step^2 down to max(first, n) take the data of frame
// f - n (the walk passes over frames at or after the entry's end and ends before its start); then the
// amplitudes of frames from first below min(end, n) fall silent. Nothing when k < 1, c < 1, the track
// has no bars or no metre, or n is 0.
void VoiceDelayApply(DLNoteData* body, const EffectEntry* entry, int32_t first, int32_t end, int32_t step,
                     float offset);

// Reverse (13), only on a render body (kNoteDataRefreshRender): a = slot 0 / 100 (evaluated at offset
// when it has an envelope), held to [0, 1]. For each frame i below F / 2 that lies within the entry's
// time limits, with j = F - 1 - i, every value pair (x, y) of the two frames becomes ((1 - a) x + a y,
// a x + (1 - a) y): the pitch arrays and frequencies (not on a percussion body), and per layer the
// phase pairs (as whole numbers) and amplitudes rounded by + 0.5, the pans rounded half away from zero.
// a = 1 swaps the frames. Returns true when a pair of frames was mixed.
bool ReverseApply(DLNoteData* body, const EffectEntry* entry, float offset);

// The forms effect application dispatches to: the state's frame range, step and note start. Reverse
// raises the state's changed flag when it mixed frames; the others raise nothing.
void ClipStartApplyEntry(DLNoteData* body, int32_t track, const EffectEntry* entry, EffectPassState* state);
void VoiceDelayApplyEntry(DLNoteData* body, int32_t track, const EffectEntry* entry, EffectPassState* state);
void ReverseApplyEntry(DLNoteData* body, int32_t track, const EffectEntry* entry, EffectPassState* state);
