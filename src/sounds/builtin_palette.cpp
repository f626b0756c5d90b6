// The built-in Sound Palette (see builtin_palette.h). Fade presets get their envelope points through
// PaletteValueAppendPoint (document/effects/palette_entry.h). Main thread.
#include "sounds/builtin_palette.h"

#include <cstdint>

#include "document/effects/palette_entry.h"
#include "sounds/palette_slider_values.h"
#include "document/effects/palette_steps.h"
#include "document/effects/palette_table.h"

namespace {

struct BuiltInEffect {
    const char16_t* name;
    uint32_t type;
    uint32_t iconIndex;   // 0 when the glyph is shown
    uint16_t iconGlyph;   // icon-font character
    uint8_t auxFlag;
};

// In the order they are appended; within a panel they show in this order.
constexpr BuiltInEffect kBuiltInEffects[] = {
    {u"Level", 6, 1, 0, 0},
    {u"Stereo Panning", 7, 2, 0, 0},
    {u"Stereo Pass", 33, 3, 0, 0},
    {u"Low Pass", 10, 4, 0, 0},
    {u"High Pass", 11, 5, 0, 0},
    {u"Pitch To Scale", 3, 6, 0, 1},
    {u"Quantize Pitch", 2, 7, 0, 1},
    {u"Flatten Pitch", 4, 8, 0, 1},
    {u"Vibrato", 1, 9, 0, 1},
    {u"Expand Pitch", 21, 0, 57508, 1},
    {u"Invert Pitch", 22, 0, 58261, 1},
    {u"Slide Pitch", 5, 10, 0, 1},
    {u"Shift Pitch", 15, 0, 62264, 1},
    {u"Shift Formant", 9, 11, 0, 1},
    {u"Harmony", 0, 13, 0, 1},
    {u"Chord", 19, 0, 63601, 1},
    {u"Reverb", 8, 14, 0, 0},
    {u"Delay", 12, 15, 0, 0},
    {u"Reverse", 13, 16, 0, 0},
    {u"Warp Time", 18, 0, 62968, 1},
    {u"Quantize Time", 17, 0, 62270, 1},
    {u"Fit To Bars", 32, 0, 58554, 1},
    {u"Filter Notes", 16, 17, 0, 1},
    {u"Clip Start", 23, 0, 61636, 1},
    {u"Shift Time", 25, 0, 62263, 1},
    {u"Gate", 27, 0, 62763, 1},
    {u"Compression", 28, 0, 58376, 1},
    {u"Shift Phase", 34, 0, 63512, 0},
    {u"Filter Background", 48, 18, 0, 0},
    {u"Limit Foreground", 49, 19, 0, 0},
    {u"Tones & Hum", 51, 21, 0, 0},
    {u"Purify", 54, 22, 0, 0},
    {u"Overtone Level", 52, 23, 0, 1},
    {u"Fundamental Level", 53, 24, 0, 1},
};

// A fade step's one envelope point: time 0 (start) or 1 (end) of the span, at value -50.
enum class Fade { kNone, kIn, kOut };

struct BuiltInStep {
    const char16_t* name;
    uint32_t iconIndex;
    uint32_t type;
    float value0;
    float value1;  // 0 where the step has one value
    Fade fade;
};

struct BuiltInCombo {
    const char16_t* name;
    uint32_t iconIndex;
    uint16_t stepCapacity;  // no limit: the step array grows one step at a time
    uint32_t stepCount;
    BuiltInStep steps[4];
};

constexpr BuiltInCombo kBuiltInCombos[] = {
    {u"Fade In Preset", 1, 1, 1, {{u"Level Fade In", 1, 6, 0, 0, Fade::kIn}}},
    {u"Fade Out Preset", 1, 1, 1, {{u"Level Fade Out", 1, 6, 0, 0, Fade::kOut}}},
    {u"Harmony Plus Combo", 13, 2, 4,
     {{u"Harmony", 13, 0, 1, 3, Fade::kNone},
      {u"Shift Formant", 12, 9, 12, 0, Fade::kNone},
      {u"Flatten Pitch", 8, 4, 80, 0, Fade::kNone},
      {u"Stereo Panning", 2, 7, 16384, 0, Fade::kNone}}},
    {u"Reverb Vibrato Combo", 15, 2, 2,
     {{u"Reverb", 14, 8, 0.07f, 3, Fade::kNone}, {u"Vibrato", 9, 1, 100, 10, Fade::kNone}}},
    {u"Reverb Dry/Wet Combo", 15, 3, 3,
     {{u"Dry Level", 1, 6, -50, 0, Fade::kNone},
      {u"Reverb", 14, 8, 0.07f, 4, Fade::kNone},
      {u"Wet Level", 1, 6, 50, 0, Fade::kNone}}},
    {u"Delay Stereo Swap Combo", 15, 3, 3,
     {{u"Delay", 15, 12, 4, 4, Fade::kNone},
      {u"Stereo Panning", 2, 7, -32767, 0, Fade::kNone},
      {u"Stereo Panning", 2, 7, 32767, 0, Fade::kNone}}},
    {u"Sliding Reverb", 14, 3, 3,
     {{u"Reverb", 14, 8, 4, 4, Fade::kNone},
      {u"Slide Up", 10, 5, -4, 0, Fade::kNone},
      {u"Slide Down", 10, 5, 4, 0, Fade::kNone}}},
};

// The fade value: the level falls to -50 dB at the point, the span's end or start.
constexpr float kFadeValue = -50.0f;

// Gives the step's first slider one envelope point at the fade's end of the span; times are relative
// to the span (envelope span 1).
bool AddFadePoint(PaletteStep* step, Fade fade) {
    if (fade == Fade::kNone) return true;
    if (step->sliderCount == 0) return false;
    PaletteSlider& slider = step->sliders[0];
    const uint32_t count = slider.envelope != nullptr ? slider.envelope->count : 0;
    PaletteValueAppendPoint(step, 0, fade == Fade::kIn ? 0.0f : 1.0f, kFadeValue);
    if (slider.envelope == nullptr || slider.envelope->count == count) return false;
    slider.envelopeSpan = 1.0f;
    return true;
}

}  // namespace

bool DLAddDefaultEffects() {
    for (const BuiltInEffect& effect : kBuiltInEffects) {
        if (DLAddPaletteEntry(effect.name, effect.iconIndex, effect.iconGlyph, effect.type, effect.auxFlag, 0, 0,
                              kPaletteKeyAfterLast, kPaletteInsertAfter) == nullptr) {
            return false;
        }
    }
    return true;
}

bool DLAddDefaultPresets() {
    for (const BuiltInCombo& combo : kBuiltInCombos) {
        const EffectKey key = MakePaletteKey(240, 0, PaletteNewComboId());
        if (DLAddPaletteEntry(combo.name, combo.iconIndex, 0, key, 0, combo.stepCapacity, 0, kPaletteKeyAfterLast,
                              kPaletteInsertAfter) == nullptr) {
            return false;
        }
        for (uint32_t s = 0; s < combo.stepCount; ++s) {
            const BuiltInStep& row = combo.steps[s];
            PaletteStep* step = PaletteEntryAddStep(nullptr, row.name, row.iconIndex, 0, row.type, 0, -1);
            if (step == nullptr || !PaletteEntrySetStepValues(step, row.value0, row.value1, 0.0f) ||
                !AddFadePoint(step, row.fade)) {
                return false;
            }
        }
    }
    return true;
}
