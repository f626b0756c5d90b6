// Per-effect-type constants (see effect_type_constants.h): fixed tables of the effect types, kept
// as switch statements so that they cost nothing to look up. No state.
#include "sounds/effect_type_constants.h"

// Gives the rest of the sound code what it needs to turn a slider position into a value and back:
// slot counts, full scales and resting positions by effect type. A type without a case falls to
// the defaults of one value, one slider, full scale 1 and rest position 0. The case lists are
// independent of each other, so a change to a type's slots has to be carried through each switch
// by hand. DLEffectDefaultPosition divides by the full scale of type 0, so its rest position
// follows a change of that maximum.
uint32_t DLEffectValueCount(uint32_t type) {
    switch (type) {
        case 0: case 1: case 8: case 12: case 14: case 15: case 17: case 19: case 20: case 24:
        case 27: case 28: case 29: case 30: case 31:
            return 2;
        default:
            return 1;
    }
}

// Not the same as the value count: type 12 carries 2 values but gives 1 here.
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

// Types 14 and 27 carry two values but have no case here, so their second slot runs from 0 to 1.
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

// The result is never 0, whatever the type or slot, so a caller can divide by it.
float DLEffectParamMaximum(uint32_t type, uint32_t slot) {
    if (slot == 0) return FirstSlotMaximum(type);
    if (slot == 1) return SecondSlotMaximum(type);
    return 1.0f;
}

// A result of exactly 0.5 also marks the slider as centred: EffectValuePosition compares against
// it. Type 0 rests at 0.4 in slot 0, so that slot stays zero-based while its slot 1 is centred.
float DLEffectDefaultPosition(uint32_t type, uint32_t slot) {
    switch (type) {
        case 0:
            // Harmony is neutral at 2 voices of its 5: the slider rests at 2 / 5.
            return slot == 0 ? 2.0f / DLEffectParamMaximum(0, 0) : 0.5f;
        case 19:
            return slot == 0 ? 0.5f : 0.0f;
        // These types ignore the slot, so both sliders of type 15 rest in the middle.
        case 5: case 6: case 7: case 9: case 15: case 18: case 25: case 33: case 52: case 53:
            return 0.5f;
        default:
            return 0.0f;
    }
}

bool DLEffectAddsSound(uint32_t type) { return type == 0 || type == 8 || type == 12 || type == 19; }
