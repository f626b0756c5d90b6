// Previews of how a note will sound after its effects, without rendering it: the sounding pitch that
// the editor, the scale snapping and the notation show, the level change its effects cause, and its
// harmonic amplitudes after its level effects. Owns the process-wide preview amplitude buffers (one per
// harmonic, grown and never freed). Relies on render/effects/ (gathering, application, combo steps) and
// the effect service hooks for the scale in force. Main thread under the edit lock (and the render-cache
// lock with it), so that the mixer never reads a body whose amplitudes are swapped for a preview.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNote;
struct DLNoteData;

// A level offset (dB) that means the effect silences the note.
constexpr float kEffectLevelSilenced = -99999.0f;

// The note's sounding MIDI pitch 0..127 after its Shift Pitch and pitch-correction effects (track -1 =
// current): trunc(clamp(p + 0.5, 0, 127)). A pitched body walks the gathered track-level entries, then
// its own entries, until one snaps; a snapped pitch is blended toward the nearest in-scale pitch by the
// snapping entry's strength. A track that follows its chord track snaps at full strength when no entry
// did, as rendering does. trunc(pitch) for a bad track; 0 for a null note.
int32_t DLNoteMidiPitchWithEffects(const DLNote* note, int32_t track);

// One entry's pitch contribution: Quantize Pitch and Flatten Pitch raise *snapped and give their first
// value / 100; Pitch To Scale and 61440 raise it and give 1; Shift Pitch adds semitones + cents / 100
// (at the note's start when either has an envelope) to *offset and gives 0; a combo at a positive
// position walks its active steps up to the first that adds sound and gives the strength of the step
// that snapped (0 when none did). Any other type gives 0.
float DLEffectPitchContribution(const EffectEntry* entry, bool* snapped, const DLNote* note, float* offset);

// The level change (dB) one effect causes: Harmony 10 (or 10 x log2(1 + 2^(v / 10)) for a second value
// v other than 0), Level its first value, Filter Notes kEffectLevelSilenced when the note's peak lies
// under 10^((v - 51) / 20) x 32767, Chord 10, a combo at a positive position the sum over its active
// steps up to the first that adds sound; 0 for any other type. values: the entry's constants.
float DLEffectLevelOffset(const DLNote* note, EffectKey key, const float* values);

// The sum of DLEffectLevelOffset over the gathered track-level entries and the body's own entries,
// rounded half away from zero into -128..127; -128 as soon as one silences the note. 0 for a null body
// or a bad track (-1 = current).
int8_t DLNoteEffectLevelOffset(const DLNoteData* body, const DLNote* note, int32_t track);

// True when an active level-type entry is among the gathered track-level entries or the body's own.
bool DLNoteHasLevelEffects(const DLNoteData* body, const DLNote* note, int32_t track);

// Swaps the note body's amplitude matrices for effected copies (level effects only, every step-th
// frame) and returns the body's own matrices, one per harmonic; the caller reads the body and then puts
// them back with DLNoteDataSetHarmonicPointers before anything else touches the note. Null (nothing
// swapped) for a bad track, a note without body, a body without own entries or without level effects.
// A harmonic whose buffer cannot grow keeps its own data.
uint16_t* const* DLNotePreviewEffectedAmplitudes(DLNote* note, int32_t step, int32_t track);
