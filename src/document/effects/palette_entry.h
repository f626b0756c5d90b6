// Sound Palette records as the rest of the system sees them: the palette key, the entry, step and slider
// records of the palette table (document/effects/palette_table.h owns the table), the lookup of an entry by key
// and the arithmetic that turns slider positions into effect parameter values for the renderer, the
// input layers and the editor's effect tools, and the points added to a slider's envelope. Relies on document/effects/effect_entry.h for EffectKey and
// EffectEnvelope and on document/effect_type_constants.h. The table has no lock of its own: it changes only
// on the main thread (commands, start-up, file reading); readers elsewhere hold the edit lock.
#pragma once

#include <cstdint>

#include "platform/rgb_color.h"
#include "document/effects/effect_entry.h"

// Units of a palette name or slider label, the terminating zero included (so at most 127 characters).
constexpr uint32_t kPaletteNameCapacity = 128;

// Reserved values of the type bits where a key is an argument: no key, and after the last entry.
constexpr uint32_t kPaletteKeyNone = 65533;
constexpr uint32_t kPaletteKeyAfterLast = 65534;

// The palette key's parts: bits 0-15 effect type, bits 16-31 sub-key, bits 32-63 id.
inline uint32_t PaletteKeySubKey(EffectKey key) { return static_cast<uint32_t>((key >> 16) & 0xFFFF); }
inline uint32_t PaletteKeyId(EffectKey key) { return static_cast<uint32_t>(key >> 32); }
inline EffectKey MakePaletteKey(uint32_t type, uint32_t subKey, uint32_t id) {
    return static_cast<EffectKey>(type & 0xFFFF) | (static_cast<EffectKey>(subKey & 0xFFFF) << 16) |
           (static_cast<EffectKey>(id) << 32);
}

// Bits of PaletteEntry::flags.
constexpr uint8_t kPaletteExpanded = 1;  // its step rows (or a sound group's sounds) are shown open
constexpr uint8_t kPaletteUsed = 2;      // an effect list of the track being saved refers to it
constexpr uint8_t kPaletteNewlyPlaced = 4;  // its panel scrolls to it once, then clears the bit
constexpr uint8_t kPaletteLoop = 8;      // the sound is a loop

// One slider of an entry or a step. The owner's slider array holds it; the envelope is owned by it.
struct PaletteSlider {
    char16_t label[kPaletteNameCapacity];  // empty for every built-in type; rows after the first show it
    uint32_t iconIndex;                    // skin icon of rows after the first
    float position;                        // the setting, 0..1
    EffectEnvelope* envelope;              // time-varying shape of the value a step applies; null = none
    float reserved;                        // 0 for every slider the system builds; kept through files
    float envelopeSpan;                    // 0: envelope times are seconds; else times are relative, the
                                           // span of the effect standing for envelopeSpan (fades use 1)
    float clickAmount;                     // value a plain click on the slider applies
    float stepAmount;                      // value a click on the knob adds
    float neutral;                         // position that changes nothing (0, 0.5, or 0.4 for Harmony)
    float fullScale;                       // parameter value at full deflection
    RGBColor markColour;                   // average colour of the layers carrying it; black = no mark
};

// One step of a combo or preset: the leading fields of a PaletteEntry, in the same order.
struct PaletteStep {
    EffectKey key;                        // the effect or sound applied; sub-key = the step's ordinal
    uint32_t reserved;                    // 0 for every step the system makes; low 8 bits kept in files
    char16_t name[kPaletteNameCapacity];
    uint32_t iconIndex;                   // skin icon 1..26, or 0 when the glyph is shown
    uint16_t iconGlyph;                   // icon-font character used when iconIndex is 0
    PaletteSlider* sliders;               // owned, sliderCapacity records
    uint8_t sliderCount;
    uint8_t sliderCapacity;
    uint8_t auxFlag;                      // given at creation, copied, stored and compared; nothing else reads it
};

// One entry of the palette table (effect, preset, combo or sound). The table owns the arrays.
struct PaletteEntry {
    EffectKey key;
    uint32_t reserved;
    char16_t name[kPaletteNameCapacity];
    uint32_t iconIndex;
    uint16_t iconGlyph;
    PaletteSlider* sliders;
    uint8_t sliderCount;
    uint8_t sliderCapacity;
    uint8_t auxFlag;
    PaletteStep* steps;     // combos and presets: owned, stepCapacity records; null when capacity is 0
    uint16_t stepCount;
    uint16_t stepCapacity;
    uint32_t category;      // side panel listing the entry: 2 Level .. 10 Presets; 0 = none
    uint8_t flags;          // kPalette* bits
    uint32_t sourceFepId;   // a sound's built-in category Fep; 0 otherwise
};

// Whether any of the colour's three components is non-zero (black stands for no colour).
bool RGBColorIsSet(RGBColor colour);

// The first entry in table order whose type and id equal the key's (the sub-key is ignored), or null.
// A pointer is good until the table next changes.
const PaletteEntry* PaletteEntryFind(EffectKey key);

// Turns up to three slider positions into parameter values for the key's entry: for slider k,
// fullScale x s, s being the position itself for a slider whose neutral is not 0.5 and, for a centred
// slider, 2 x (position - 0.5) when centred is true (a position from a slider) or 2 x position when it
// is false (an offset already relative to the centre). A null output is skipped; outputs beyond the
// entry's slider count are left alone. Returns the entry, or null when the key has none.
const PaletteEntry* PaletteEntryScaleSliders(EffectKey key, float* out0, float* out1, float* out2, bool centred,
                                             float p0, float p1, float p2);

// The value of one slider (0..2) of the key's entry at a position, by the rule above; 0 when the key
// has no entry or the entry no such slider. centred: 0 = false, any other value true.
float PaletteEntrySliderValue(EffectKey key, uint32_t slider, uint32_t centred, float position);

// Value k of step (0-based) of a combo at the combo slider's position p (0..1):
// neutral_k + (position_k - neutral_k) x p, so p = 0 changes nothing and p = 1 gives the step's own
// setting, in slider positions. 0 for a null entry, a step beyond the count or k beyond the step's sliders.
float PaletteStepValueAt(const PaletteEntry* entry, uint32_t step, uint32_t valueIndex, float position);

// Appends (time, value) to the envelope of value record (slider) k of a palette entry or step, making
// the envelope (scale 1.0) when absent. False when k is not below the record's slider count; true
// otherwise, also when the envelope cannot grow (nothing is added then).
bool PaletteValueAppendPoint(PaletteEntry* record, uint32_t k, float time, float value);
bool PaletteValueAppendPoint(PaletteStep* record, uint32_t k, float time, float value);
