// Stamping tuplet descriptors onto appended values (see tuplet_descriptor.h): ratio, unit and bar go to
// every value; the bracket position is copied or distributed so only the first opens and the last
// closes. Pure function on the caller's values.
#include "notation/score/tuplet_descriptor.h"

void StampTupletDescriptor(NoteValue* values, uint32_t first, uint32_t count, const TupletDescriptor& descriptor,
                           uint32_t bar, bool distribute) {
    for (uint32_t k = 0; k < count; ++k) {
        NoteValue& value = values[first + k];
        value.tupletNum = descriptor.timeCount;
        value.tupletDen = descriptor.noteCount;
        value.tupletUnit = descriptor.unit;
        value.bar = bar;
        uint32_t position = descriptor.position;
        if (distribute) {
            position = 1;
            if (descriptor.position == 0 && k == 0) position = 0;
            if (descriptor.position == 2 && k + 1 == count) position = 2;
        }
        value.tupletPos = position;
    }
}
