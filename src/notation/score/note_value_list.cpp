// Lengths and codes of written values (see note_value_list.h): a value's length in whole notes from
// its code and dots, and the value code of a power-of-two denominator. Pure functions, any thread.
// The list templates themselves live in the header.
#include "notation/score/note_value_list.h"

double NoteValueWholeNotes(const NoteValue& value) {
    static constexpr double kDotFactor[4] = {1.0, 1.5, 1.75, 1.875};
    if (value.code > 7 || value.dots > 3) return 0.0;
    return kDotFactor[value.dots] / static_cast<double>(1u << (7 - value.code));
}

int32_t ValueCodeOfDenominator(int32_t denominator) {
    for (int32_t power = 0; power <= 7; ++power) {
        if (denominator == (1 << power)) return 7 - power;
    }
    return -1;
}
