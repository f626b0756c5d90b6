// Per-effect-type constants (see effect_type_constants.h): fixed tables of the effect types, kept
// as switch statements so that they cost nothing to look up. No state.
#include "document/effect_type_constants.h"

// Answers questions about a numeric effect type from fixed data: how many values it has, each
// slot's full scale, where a slider rests, how far it moves and which help id it uses. Scales and
// resting positions come from switches, while slider amounts and help ids share one table searched
// by type. The counts are kept separately and can differ: type 14 has 2 values but 1 slider in the
// table. A new type has to be entered wherever the defaults don't suit it.
uint32_t DLEffectValueCount(uint32_t type) {
    switch (type) {
        case 0: case 1: case 8: case 12: case 14: case 15: case 17: case 19: case 20: case 24:
        case 27: case 28: case 29: case 30: case 31:
            return 2;
        default:
            return 1;
    }
}

// Independent of the count in the slider table: type 0 gives 1 here and 2 there, so one can't
// stand in for the other.
uint32_t DLEffectSliderCount(uint32_t type) { return type == 15 ? 2 : 1; }

namespace {

float FirstSlotMaximum(uint32_t type) {
    switch (type) {
        case 0: case 19:
            return 5.0f;
        case 1: case 18: case 20:
            return 4.0f;
        case 2: case 3: case 4: case 10: case 11: case 13: case 14: case 26: case 53: case 54:
        case 224: case 240: case 61440:
            return 100.0f;
        case 5: case 21:
            return 8.0f;
        case 6: case 16: case 48: case 49:
            return 50.0f;
        case 7:
            return 65534.0f;
        case 8:
            return 0.28f;
        case 9: case 15:
            return 24.0f;
        case 12: case 32:
            return 16.0f;
        case 17: case 24:
            return 6.0f;
        case 22:
            return 69.0f;
        case 23:
            return 2.0f;
        case 27: case 28: case 29: case 30: case 31:
            return 60.0f;
        case 33:
            return 32767.0f;
        case 34:
            return 6.2831855f;
        case 50:
            return 0.5f;
        case 51:
            return 500.0f;
        case 52:
            return 30.0f;
        default:
            return 1.0f;
    }
}

// Types 14 and 27 have two values but no case here, so their second slot takes the default of 1.
float SecondSlotMaximum(uint32_t type) {
    switch (type) {
        case 0:
            return 30.0f;
        case 1:
            return 16.0f;
        case 8:
            return 15.0f;
        case 12:
            return 8.0f;
        case 15:
            return 50.0f;
        case 17:
            return 100.0f;
        case 19:
            return 6.0f;
        case 20:
            return 4.0f;
        case 24:
            return 8.0f;
        case 28: case 29: case 30: case 31:
            return 20.0f;
        default:
            return 1.0f;
    }
}

}  // namespace

// Slots from 2 up give 1 whatever the type, and no listed maximum is 0, so dividing by the result
// is defined.
float DLEffectParamMaximum(uint32_t type, uint32_t slot) {
    if (slot == 0) return FirstSlotMaximum(type);
    if (slot == 1) return SecondSlotMaximum(type);
    return 1.0f;
}

// The result is a fraction of the full scale, not a value: type 7 gives 0.5, which on its maximum
// of 65534 is 32767. Only types 0 and 19 look at the slot, so both sliders of type 15 rest at 0.5.
float DLEffectDefaultPosition(uint32_t type, uint32_t slot) {
    switch (type) {
        case 0:
            // Harmony is neutral at 2 voices of its 5: the slider rests at 2 / 5.
            return slot == 0 ? 2.0f / DLEffectParamMaximum(0, 0) : 0.5f;
        case 19:
            return slot == 0 ? 0.5f : 0.0f;
        case 5: case 6: case 7: case 9: case 15: case 18: case 25: case 33: case 52: case 53:
            return 0.5f;
        default:
            return 0.0f;
    }
}

bool DLEffectAddsSound(uint32_t type) { return type == 0 || type == 8 || type == 12 || type == 19; }

namespace {

// One row of the slider table: the type, its slider count and the two sliders' click and step amounts.
struct SliderRow {
    uint32_t type;
    uint8_t count;
    // Amounts are signed, as type 0's click1 of -3 shows; rows with count 1 leave the second pair
    // at 0.
    float click0, step0, click1, step1;
    const char16_t* helpId;
};

// pi / 8 as the nearest single-precision value, like the full scale 2 pi of Shift Phase.
constexpr float kEighthPi = 0.39269909f;

// Rows are found by value, not by index, because the types leave gaps (34 is followed by 48, 54 by
// 224). Each type needs a single row, as a second one would never be reached.
constexpr SliderRow kSliderRows[] = {
    {0, 2, 3, 1, -3, 1, u"PANEL_PITCH_HARMONY"},
    {1, 2, 0.15f, 0.15f, 7, 1, u"PANEL_PITCH_VIBRATO"},
    {2, 1, 100, 10, 0, 0, u"PANEL_PITCH_QUANTIZEPITCH"},
    {3, 1, 100, 10, 0, 0, u"PANEL_PITCH_PITCHTOSCALE"},
    {4, 1, 100, 10, 0, 0, u"PANEL_PITCH_FLATTENPITCH"},
    {5, 1, 1, 1, 0, 0, u"PANEL_PITCH_SLIDEPITCH"},
    {6, 1, 1, 1, 0, 0, u"PANEL_LEVEL_LEVEL"},
    {7, 1, 8192, 8192, 0, 0, u"PANEL_LEVEL_STEREOPANNING"},
    {8, 2, 0.05f, 0.02f, 6, 1, u"PANEL_TIME_REVERB"},
    {9, 1, 1, 1, 0, 0, u"PANEL_PITCH_SHIFTFORMANT"},
    {10, 1, 50, 10, 0, 0, u"PANEL_LEVEL_LOWPASS"},
    {11, 1, 50, 10, 0, 0, u"PANEL_LEVEL_HIGHPASS"},
    {12, 2, 1, 1, 3, 1, u"PANEL_TIME_DELAY"},
    {13, 1, 100, 10, 0, 0, u"PANEL_TIME_REVERSE"},
    {14, 1, 50, 10, 0, 0, u"PANEL_EFFECTS_GENERIC"},
    {15, 2, 0, 1, 0, 1, u"PANEL_PITCH_SHIFTPITCH"},
    {16, 1, 10, 10, 0, 0, u"PANEL_LEVEL_FILTERNOTES"},
    {17, 2, 4, 1, 100, 100, u"PANEL_TIME_QUANTIZETIME"},
    {18, 1, 1, 1, 0, 0, u"PANEL_TIME_WARPTIME"},
    {19, 2, 1, 1, 0, 0.1f, u"PANEL_PITCH_CHORD"},
    {20, 2, 0.15f, 0.15f, 7, 1, u"PANEL_EFFECTS_GENERIC"},
    {21, 1, 2, 2, 0, 0, u"PANEL_PITCH_EXPANDPITCH"},
    {22, 1, 60, 1, 0, 0, u"PANEL_PITCH_INVERTPITCH"},
    {23, 1, 1, 0.1f, 0, 0, u"PANEL_TIME_CLIPSTART"},
    {24, 2, 4, 1, 1, 1, u"PANEL_EFFECTS_GENERIC"},
    {25, 1, 0.25f, 0.25f, 0, 0, u"PANEL_TIME_SHIFTTIME"},
    {26, 1, 50, 10, 0, 0, u"PANEL_EFFECTS_GENERIC"},
    {27, 2, 50, 5, 0.1f, 0.1f, u"PANEL_LEVEL_GATE"},
    {28, 2, 50, 5, 4, 1, u"PANEL_LEVEL_COMPRESSION"},
    {29, 2, 50, 5, 4, 1, u"PANEL_EFFECTS_GENERIC"},
    {30, 2, 50, 5, 4, 1, u"PANEL_EFFECTS_GENERIC"},
    {31, 2, 50, 5, 4, 1, u"PANEL_EFFECTS_GENERIC"},
    {32, 1, 1, 1, 0, 0, u"PANEL_TIME_FITTOBARS"},
    {33, 1, 256, 8192, 0, 0, u"PANEL_LEVEL_STEREOPASS"},
    {34, 1, kEighthPi, kEighthPi, 0, 0, u"PANEL_LEVEL_PHASE"},
    {48, 1, 10, 10, 0, 0, u"PANEL_REPAIR_FILTERBACKGROUND"},
    {49, 1, 10, 10, 0, 0, u"PANEL_REPAIR_LIMITFOREGROUND"},
    {50, 1, 0.5f, 0.1f, 0, 0, u"PANEL_EFFECTS_GENERIC"},
    {51, 1, 1000, 100, 0, 0, u"PANEL_REPAIR_TONESANDHUM"},
    {52, 1, 10, 10, 0, 0, u"PANEL_REPAIR_OVERTONELEVEL"},
    {53, 1, 50, 10, 0, 0, u"PANEL_REPAIR_FUNDAMENTALLEVEL"},
    {54, 1, 100, 10, 0, 0, u"PANEL_REPAIR_PURIFY"},
    {224, 1, 100, 10, 0, 0, u"PANEL_EFFECTS_SAMPLE"},
    {240, 1, 100, 10, 0, 0, u"PANEL_EFFECTS_PRESET"},
    {61440, 1, 100, 10, 0, 0, u"PANEL_EFFECTS_GENERIC"},
};

// The pointer goes into the constant table, so it stays valid for the whole run; null means the
// type has no row, as for 35.
const SliderRow* SliderRowOf(uint32_t type) {
    for (const SliderRow& row : kSliderRows) {
        if (row.type == type) return &row;
    }
    return nullptr;
}

}  // namespace

PaletteSliderDefinitions PaletteEntryBuildSliders(uint32_t type) {
    // Value-initialised so that the early return for an unlisted type hands back defined fields.
    // Type 8 gets count 2, clicks 0.05 and 6, steps 0.02 and 1.
    PaletteSliderDefinitions definitions{};
    const SliderRow* row = SliderRowOf(type);
    if (row == nullptr) return definitions;
    definitions.count = row->count;
    definitions.clickAmount[0] = row->click0;
    definitions.stepAmount[0] = row->step0;
    definitions.clickAmount[1] = row->click1;
    definitions.stepAmount[1] = row->step1;
    return definitions;
}

// The result is never null: an unlisted type gets the generic id, which rows such as 14 and 20
// also hold, so it doesn't tell whether a row exists.
const char16_t* DLEffectHelpId(uint32_t type) {
    const SliderRow* row = SliderRowOf(type);
    return row != nullptr ? row->helpId : u"PANEL_EFFECTS_GENERIC";
}
