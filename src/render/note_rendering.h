// Note rendering: one voice of one note brought up to date in its render body, a copy of the note's
// body with its sounds, its own and its track's effect entries applied and its harmonics re-pitched from
// the pitch they were analysed at to the pitch the note is to sound at (the mixer makes the samples).
// Mode 0 is incremental: a render body remembers how many frames it holds rendered, and a later playback
// window renders only what is missing. Relies on document/, sounds/sound_synthesis.h, render/effects/ and
// the render plan, voice, bar and output-format files of render/. Takes no lock and keeps no state: the
// mixer calls it under the render-cache lock, edits under the edit lock, export chunk tasks on render
// bodies of their own; a render body must not be rendered by two threads at once.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNote;
struct DLNoteData;

// Render modes: what the caller wants of the render body.
constexpr int32_t kRenderModeWindow = 0;          // mixer window renders, baking, MIDI export, live input, scripts
constexpr int32_t kRenderModePreview = 1;         // note images, previews, vocal-synthesiser export: no re-pitch
constexpr int32_t kRenderModePlainCopy = 3;       // a copy without effects, sounds or re-pitch
constexpr int32_t kRenderModeClipboard = 4;       // the clipboard's copy, its effects frozen
constexpr int32_t kRenderModeWaveformEditor = 7;  // effects and gathered sounds, no layer plan, no re-pitch
constexpr int32_t kRenderModeJoin = 8;            // note joining: re-pitched, inharmonicity kept
constexpr int32_t kRenderModeFull = 9;            // mixer full render: mode 0 over the whole note

// Brings the render body in *slot up to date for one voice of the note. source: the note's body;
// slot: the caller's render-body slot (null = make the render body there; it is never freed here);
// note: the note record, null in mode 3; track: -1 = current; mode: kRenderMode*; voiceParameter: the
// caller's value for the voice (a Chord voice's pitch offset in semitones); voiceEffect: the added-sound
// entry whose voice this is, null for the main voice; voiceIndex: which of its voices (0-based);
// t0, t1: the playback window in track seconds, t1 < 0 for the whole note (mode 0 only).
// Entries that the call appends to the render body's list are gone again when it returns, and a frame
// duration array that stayed uniform is dropped. Returns 1; 0 for a null source (slot untouched), or
// when the render body cannot be made or grown.
int32_t FepRenderNote(DLNoteData* source, DLNoteData** slot, const DLNote* note, int32_t track, int32_t mode,
                      float voiceParameter, const EffectEntry* voiceEffect, uint8_t voiceIndex, float t0, float t1);

// Index of the first entry of the body's own list whose type is `type`; -1 when none or for a null body.
int32_t DLNoteEffectIndexOfType(const DLNoteData* body, uint32_t type);
