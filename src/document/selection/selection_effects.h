// Effect commands on the selection: one effect of a fixed type and value laid over the whole span of
// each selected note (or of each note of the selected range), and the volume adjustment that rescales
// the selected notes' levels and harmonic amplitudes. Relies on document/notes/note_set_collect.h for a
// range's notes, and reaches the effect edits, the decibel conversion, the edit brackets and the
// progress overlay through document/notes/note_command_hooks.h and document/tracks/track_command_hooks.h.
// Main thread; the edit brackets hold the edit lock while notes change.
#pragma once

#include <cstdint>

// The effect types the selection commands lay over notes.
constexpr uint32_t kEffectTypeVibrato = 1;
constexpr uint32_t kEffectTypePitchQuantize = 2;
constexpr uint32_t kEffectTypePitchToScale = 3;
constexpr uint32_t kEffectTypeFlattenPitch = 4;
constexpr uint32_t kEffectTypeSlidePitch = 5;
constexpr uint32_t kEffectTypeLevel = 6;
constexpr uint32_t kEffectTypeShiftPitch = 15;

// Each adds (or sets) the effect with the value over each note's whole span, to the selected notes of
// the selection's track, else to the notes overlapping the selected range (end >= 0, longer than 0),
// else, for the pitch-quantize and vibrato variants only, to every note of the track; else nothing.
// Notes without a body are skipped, and every variant but the level one skips percussion bodies. All
// inside the edit brackets of the selection (nothing when they refuse); the track's rendering is
// dropped when a note changed. Returns the number of notes changed.
// SelectionApplyPitchQuantize: type 3 (to the scale) with toScale, else 2. SelectionApplyShiftPitch
// rounds the value to whole semitones (halves away from zero).
uint32_t SelectionApplyPitchQuantize(float value, bool toScale);
uint32_t SelectionApplyFlattenPitch(float value);
uint32_t SelectionApplySlidePitch(float value);
uint32_t SelectionApplyVibrato(float value);
uint32_t SelectionApplyLevel(float value);
uint32_t SelectionApplyShiftPitch(float value);

// Sets each selected note's level to `level` percent: its volume becomes
// 32767 x DecibelsToGain(10 x log2(level / 100)) and every harmonic amplitude of its
// frames is scaled by new volume / max(1, old volume), capped at 32767. Notes without a body keep
// theirs. Inside the edit brackets with the progress text of "MGS_adjustingvolume"; nothing for a
// level of 0 or less, without selected notes or when the brackets refuse. Returns the notes changed.
uint32_t SelectionAdjustVolume(float level);
