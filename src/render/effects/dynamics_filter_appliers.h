// The dynamics and filter appliers of the effect engine: the noise gate and the compressor that follow
// a note's summed level frame by frame, the Low and High Pass filters that silence harmonics by
// frequency (and their cut-off, which the palette's value texts show as well), Filter Background and
// Limit Foreground on each harmonic's level, and Filter Notes, which silences quiet notes. Relies on
// render/effects/effect_frame_walk.h and document/notes/note_body_measurements.h. No lock; the caller owns the
// render body. Pure functions otherwise, any thread.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNoteData;
struct EffectPassState;

// A level in dB below full scale as an amplitude: 32767 x 10^(dB / 20); 0 at or below -193 dB.
float DecibelsToAmplitude(float decibels);

// The cut-off in Hz of a Low Pass (10) or High Pass (11) value from 0 to 100: 0 for a value of 0; Low
// Pass 10000 - 9980 x log10(1 + 9 x value / 100), falling from 10000 Hz to 20 Hz; High Pass
// 20 + 9980 x (10^(value / 100) - 1) / 9, rising from 20 Hz to 10000 Hz. 0 for any other type.
float PassFilterCutoff(uint32_t type, float value);

// The level a Filter Background (48) or Limit Foreground (49) value stands for, as an amplitude: Filter
// Background DecibelsToAmplitude(value - 80), 0 (nothing filtered) for a value of 0; Limit Foreground
// DecibelsToAmplitude(-30 - value), so that a value of 0 caps at 30 dB below full scale. 0 for any
// other type.
float BackgroundForegroundLevel(uint32_t type, float value);

// The common arguments: body may be null (nothing happens); an entry that is not active
// (EffectEntryIsActive) does nothing. offset is the track time of frame 0; with the entry's end above 0
// only frames whose time lies in [start, end) take part. Gate, Filter Background, Limit Foreground and
// Filter Notes act only on a render body (flag kNoteDataRefreshRender) and walk all of its frames.

// Gate (27): threshold DecibelsToAmplitude(-first value), release second value seconds, attack 35 ms.
// A frame whose summed level rises above the threshold opens the gate, which fades in linearly over the
// attack; once the level falls below the threshold it fades out linearly over the release from the level
// it held, then closes. A closed gate silences its frames.
void GateApply(DLNoteData* body, const EffectEntry* entry, float offset);

// Compression (28): threshold T = DecibelsToAmplitude(-first value), knee 3 dB under it; the second
// value rounded to halves, h, gives the ratio h + 1, or limiting at its maximum (20). A frame whose
// summed level exceeds T is scaled down to T when limiting, else to the level whose excess over T in
// dB is the frame's excess divided by the ratio. Frames under the knee are never touched and end a
// compression under way; frames between knee and threshold only keep it going.
void CompressionApply(DLNoteData* body, const EffectEntry* entry, float offset);

// Low Pass (10) and High Pass (11): over frames first, first + step, ... below end, every layer whose
// frequency at the frame (at frame 0 for a percussion body) lies above (Low Pass) or below (High Pass)
// the cut-off falls silent. The cut-off follows the value per frame when it has an envelope.
void PassFilterApply(DLNoteData* body, const EffectEntry* entry, int32_t first, int32_t end, int32_t step,
                     float offset);

// Filter Background (48): at every step-th frame a harmonic whose sum of layers S lies below the level L
// is scaled by max(0, (S - L/2) / (L/2)) (truncated); with step 1, frames where a harmonic sounds alone
// between two frames that sum to less than 1 are then silenced. Limit Foreground (49): a harmonic whose
// sum lies above L is scaled to sum to L.
void BackgroundForegroundApply(DLNoteData* body, const EffectEntry* entry, int32_t step, float offset);

// Filter Notes (16): the threshold is DecibelsToAmplitude(value - 51); a body whose NoteDataMeanValue over
// all its frames lies below it is silenced within the entry's span. With an envelope the threshold is
// taken per frame and each frame whose threshold exceeds the mean is silenced.
void FilterNotesApply(DLNoteData* body, const EffectEntry* entry, int32_t step, float offset);

// The forms effect application dispatches to: the state's frame range and step, the note start as the
// offset. They raise no flag.
void GateApplyEntry(DLNoteData* body, int32_t track, const EffectEntry* entry, EffectPassState* state);
void CompressionApplyEntry(DLNoteData* body, int32_t track, const EffectEntry* entry, EffectPassState* state);
void PassFilterApplyEntry(DLNoteData* body, int32_t track, const EffectEntry* entry, EffectPassState* state);
void BackgroundForegroundApplyEntry(DLNoteData* body, int32_t track, const EffectEntry* entry,
                                    EffectPassState* state);
void FilterNotesApplyEntry(DLNoteData* body, int32_t track, const EffectEntry* entry, EffectPassState* state);
