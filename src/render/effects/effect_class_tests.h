// Classes of effect types that effect application filters on before any applier runs: effects that
// alter time, reshape or re-pitch a note, shift phases, repair, or only change levels. A combo (type
// 240) answers through the steps of its Sound Palette item, in order, stopping with "no" at the first
// step that adds sound (its later steps belong to the added voices); a combo without an item or steps
// answers "no". Relies on render/effects/effect_key.h and sounds/. No state; any thread reading the
// palette under the caller's lock.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

// Warp Time (18) and Fit To Bars (32) always; Reverse (13), Quantize Time (17) and Shift Time (25)
// unless excludeSoft.
bool DLEffectAltersTime(EffectKey key, bool excludeSoft);

// Types 1 to 5, 8, 13, 15, 21, 22, 224 and 61440; Warp Time and Fit To Bars only withWarps.
bool DLEffectReshapesNote(EffectKey key, bool withWarps);

// Shift Phase (34).
bool DLEffectIsPhaseShift(EffectKey key);

// The repair types 50 to 54.
bool DLEffectIsRepair(EffectKey key);

// Types that only change levels: 6, 10, 11, 23, 24, 27 to 31, 48 to 54 and 224.
bool DLEffectIsLevel(EffectKey key);

// DLEffectReshapesNote (without warps) or Shift Formant (9).
bool DLEffectAltersPitch(EffectKey key);

// Whether the effect changes a note's data when it is baked into the note: false for Warp Time (18) and
// Fit To Bars (32), which act on timing; true for every other type; a combo when any of its steps does
// (combos followed in depth; a combo without an item or steps answers false).
bool DLEffectChangesNoteData(EffectKey key);

// Whether slider (0-based) of the type takes whole numbers: the first slider of Harmony, Quantize
// Time and Fit To Bars, and every slider of Delay and Chord.
bool DLSliderIsIntegral(uint32_t type, uint32_t slider);

// Whether the key only changes pitch: types 1 to 5, 15, 21, 22, 224 and 61440; a combo when every step
// before its first step that adds sound does (and it has such steps).
bool DLEffectIsPitchOnly(EffectKey key);

// Whether the key is the type with a non-zero value, or a combo at a positive position (value / 100)
// one of whose steps is, with its value at that position (combos followed in depth).
bool DLEffectHasTypeValue(EffectKey key, uint32_t type, float value);

// Whether the key is the type or a combo holding a step of it at any depth.
bool DLEffectContainsType(EffectKey key, uint32_t type);

// Whether key is the combo itself or a combo holding it at any depth below 8.
bool DLComboContainsCombo(EffectKey combo, EffectKey key, uint32_t depth);

// The effect type numbers these tests and the dispatcher name.
constexpr uint32_t kEffectHarmony = 0;
constexpr uint32_t kEffectVibrato = 1;
constexpr uint32_t kEffectQuantizePitch = 2;
constexpr uint32_t kEffectPitchToScale = 3;
constexpr uint32_t kEffectLevel = 6;
constexpr uint32_t kEffectReverb = 8;
constexpr uint32_t kEffectShiftFormant = 9;
constexpr uint32_t kEffectDelay = 12;
constexpr uint32_t kEffectReverse = 13;
constexpr uint32_t kEffectEvolving = 14;
constexpr uint32_t kEffectShiftPitch = 15;
constexpr uint32_t kEffectQuantizeTime = 17;
constexpr uint32_t kEffectWarpTime = 18;
constexpr uint32_t kEffectChord = 19;
constexpr uint32_t kEffectShiftTime = 25;
constexpr uint32_t kEffectFitToBars = 32;
constexpr uint32_t kEffectShiftPhase = 34;
constexpr uint32_t kEffectFirstRepair = 50;
constexpr uint32_t kEffectLastRepair = 54;
constexpr uint32_t kEffectScaleCorrection = 61440;
