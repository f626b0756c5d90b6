// The pitch appliers of the effect engine: Shift Formant moves a frame range's data pitch (so the
// formants move while the pitch stays), Shift Pitch, Expand Pitch and Invert Pitch move its target pitch
// (held to the model's note range, 33 .. 2217 Hz); in the re-pitching render modes (0 and 8) the
// harmonic frequencies follow the target pitch. Each also has the form effect application dispatches to.
// Relies on render/effects/effect_frame_walk.h, document/notes/note_frame_pitch.h, document/ (pitch numbers,
// the pitch estimate). No lock; the caller owns the render body.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNote;
struct DLNoteData;
struct EffectPassState;

// The model's lowest and highest note frequencies (Hz), the range every written target pitch keeps to.
constexpr float kEffectLowestPitchHz = 33.0f;
constexpr float kEffectHighestPitchHz = 2217.0f;

// Writes body-relative frame i's new target pitch hz; in the re-pitching render modes (0 and 8) the
// frame's harmonic frequencies follow it (NoteFrameSetPitch), in the others only the pitch array moves.
void SetTargetPitch(DLNoteData* body, int32_t i, int32_t mode, float hz);

// The note's pitch number, the centre Expand Pitch works around and the pitch the pitch corrections
// snap: the pitch estimate of a render-pending body, else the note's stored pitch (the estimate when
// there is no note or it holds none). 0 when no estimate can be made.
double ExpandCentre(const DLNoteData* body, const DLNote* note);

// The common arguments: body may be null (nothing happens); an entry that is not active
// (EffectEntryIsActive) does nothing; percussion bodies are left alone. firstFrame/endFrame: the range
// [firstFrame, endFrame) relative to the body's first frame, held to the body. t0: track seconds of the
// body's frame 0; with the entry's end above 0 only frames whose time t0 + i x time step lies in
// [start, end) change. A slot with an envelope is evaluated at every frame's time.
// Each returns true when at least one frame was written.

// Shift Formant (9): each frame's data pitch times 2^(v / 12), v = slot 0 in semitones; no clamp.
bool DLApplyShiftFormant(DLNoteData* body, const EffectEntry* entry, int32_t firstFrame, int32_t endFrame, float t0);

// Shift Pitch (15): each frame's target pitch times 2^((s + c / 100) / 12) (s slot 0 in semitones, c slot 1
// in cents), held to 33 .. 2217 Hz. mode: the render mode; 0 and 8 move the harmonics with the pitch.
bool DLApplyShiftPitch(DLNoteData* body, const EffectEntry* entry, int32_t mode, int32_t firstFrame,
                       int32_t endFrame, float t0);

// Expand Pitch (21): each frame's pitch number p becomes P + E (p - P), E = slot 0, P the note's pitch
// number: estimated from the body while it is render-pending, else the note's stored pitch. Frames
// without a target pitch (0 Hz) have no pitch number and are left alone. note may be null.
bool DLApplyExpandPitch(DLNoteData* body, const EffectEntry* entry, int32_t mode, int32_t firstFrame,
                        int32_t endFrame, const DLNote* note, float t0);

// Invert Pitch (22): each frame's pitch number p becomes 2A - p, A = slot 0 + 26 (26 .. 95). Frames
// without a target pitch are left alone.
bool DLApplyInvertPitch(DLNoteData* body, const EffectEntry* entry, int32_t mode, int32_t firstFrame,
                        int32_t endFrame, float t0);

// The forms effect application dispatches to (render/effects/effect_applier_table.h): the state's frame
// range, render mode, note and note start. Shift Pitch, Expand Pitch and Invert Pitch raise the state's
// changed and pitch-moved flags when they wrote a frame; Shift Formant raises nothing.
void DLApplyShiftFormantEntry(DLNoteData* body, int32_t track, const EffectEntry* entry, EffectPassState* state);
void DLApplyShiftPitchEntry(DLNoteData* body, int32_t track, const EffectEntry* entry, EffectPassState* state);
void DLApplyExpandPitchEntry(DLNoteData* body, int32_t track, const EffectEntry* entry, EffectPassState* state);
void DLApplyInvertPitchEntry(DLNoteData* body, int32_t track, const EffectEntry* entry, EffectPassState* state);
