// Per-effect-type constants (see effect_type_constants.h): fixed tables of the effect types, kept
// as switch statements so that they cost nothing to look up. No state.
#include "sounds/effect_type_constants.h"

// Interim: the value count alone; the other per-type constants (slider counts, ranges, defaults and
// value texts) are not here yet.
uint32_t DLEffectValueCount(uint32_t type) {
    switch (type) {
        case 0: case 1: case 8: case 12: case 14: case 15: case 17: case 19: case 20: case 24:
        case 27: case 28: case 29: case 30: case 31:
            return 2;
        default:
            return 1;
    }
}
