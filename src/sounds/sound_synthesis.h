// Sample playback of sounds: a note that carries sounds is re-synthesised with the sounds' notes as
// extra layers of its own harmonics, their amplitudes scaled by each sound's level and the note's
// loudness, their frequencies moved to the note's pitch, their phases carried over. The renderer
// drives it per note: DLCollectNoteSounds (sound_sources.h), DLAllocateSoundLayers, the render body's
// growth, DLSynthesiseSoundNote, DLFreeSoundSources. Relies on sounds/sound_sources.h,
// sounds/sound_measures.h, document/ (bodies, phase packing, transposition) and the effect envelopes.
// Main thread or a render task, on a render body the caller owns, under the caller's render lock.
#pragma once

#include <cstdint>

#include "sounds/sound_sources.h"

struct DLNoteData;

// Bit of DLSynthesiseSoundNote's options: write amplitudes only (no pan, frequency or phase).
constexpr uint32_t kSoundSynthesisLevelsOnly = 1;

// Whether the note keeps its own harmonics under its sounds: false for a sound note (flag 0x0800);
// true without sources; false when a source's entry has slot 0 as a constant of 100 or more (no
// envelope); true otherwise.
bool DLNoteKeepsOwnHarmonics(const SoundSource* sources, const uint16_t* count, const DLNoteData* body);

// The layer room a body needs for its sounds. ownCounts (48) gets the body's layer counts; newCounts
// (48) starts as the same when the note keeps its own harmonics, else 0, and grows by each source's
// notes' layers within the cap of the mode (254 in mode 9, 8 in other non-zero modes; in mode 0, 24,
// or 48 plus 24 when more than one source with a loop sound among them) and the source's budget (48
// for the first loop sound in mode 0, the rest of the cap shared by the others). Sets each source's
// layerBudget. Returns the harmonic count the body needs.
uint8_t DLAllocateSoundLayers(const DLNoteData* body, SoundSource* sources, const uint16_t* count,
                              uint8_t* newCounts, uint8_t* ownCounts, int32_t mode);

// Rebuilds the body's frames [firstFrame, endFrame) (negative first = 0, negative end = the body's frame
// count) from its own layers (ownCounts) and the sources' notes, written into the layers after them
// (the body already resized to DLAllocateSoundLayers' counts). referencePitch: the body's second
// per-frame array as it was before the effects (frames are then adjusted for the transposition), or
// null. options: kSoundSynthesisLevelsOnly. renderedCopy: the body's rendered copy (receives the sounds'
// phases and unmapped frequencies) or null. mode: the render mode (0 and 9 write frequencies).
// loudnessStride: frames between the loudness measure's samples. startTime: seconds of the note's start.
// Returns whether the body kept its own harmonics; false at once (nothing changes) without sources.
bool DLSynthesiseSoundNote(DLNoteData* body, SoundSource* sources, uint16_t count, const uint8_t* ownCounts,
                           const float* referencePitch, uint32_t options, DLNoteData* renderedCopy, int32_t mode,
                           int32_t firstFrame, int32_t endFrame, int32_t loudnessStride, float startTime);

// The frequency a sound's layer plays at: unpitched with d > 0: a + (c - b) * d held to 5 .. 24000 Hz;
// unpitched or near (within about a cent of the reference): a; otherwise a * c / b. a: the layer's
// frequency, b: the sound's reference, c: the target's pitch (Hz), d: how far an unpitched sound follows.
float DLMapSoundFrequency(bool unpitched, bool near, float a, float b, float c, float d);
