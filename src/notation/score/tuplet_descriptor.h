// The tuplet descriptor of a rhythm-tree node and how notation elements stamp it, with a bar number,
// onto the note values they append: unchanged (plain parts) or distributed over the new values so that
// only the first opens and only the last closes the bracket. Plain value and pure functions.
#pragma once

#include <cstdint>

#include "document/notes/note_value.h"

// Ratio counts, bracket position (0 opens, 1 inside, 2 closes) and the tuplet unit's value code.
struct TupletDescriptor {
    uint8_t timeCount;
    uint8_t noteCount;
    uint32_t position;
    uint32_t unit;
};

// Gives values[first .. first + count - 1] the descriptor and the bar. With distribute, bracket
// position 0 goes only to the first of them and 2 only to the last, the others getting 1; without it
// every value gets the descriptor's position unchanged.
void StampTupletDescriptor(NoteValue* values, uint32_t first, uint32_t count, const TupletDescriptor& descriptor,
                           uint32_t bar, bool distribute);
