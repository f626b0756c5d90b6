// NoteValue: one written note or rest value as the notation code stores it in a note record. Each note
// carries two lists of them (made on first use, see note_record.h); the notation code fills and reads
// the fields, the document model only zeroes, copies and stores the entries, and the project file keeps
// each named field. Plain 64-byte record, no state.
#pragma once

#include <cstdint>

// One written value: its code and dots, the bar it lies in, its beam or bar-count link and the tuplet it
// belongs to.
struct NoteValue {
    uint8_t code;          // written value 0 = 128th, 1 = 64th, ... 6 = half, 7 = whole
    uint8_t dots;          // 0..3
    uint8_t reserved0[2];  // not used
    uint32_t bar;          // bar number of the value
    uint32_t link;         // notes: beam state 0 none, 1 begins, 2 continues, 3 ends; rests: bars of a whole-bar rest
    uint32_t furtherWord;  // kept as the list holds it; a cleared note list sets it to 2
    uint8_t tupletNum;     // time count of the tuplet ratio
    uint8_t tupletDen;     // note count of the tuplet ratio; a tuplet value when the two differ
    uint8_t reserved1[2];  // not used
    uint32_t tupletPos;    // bracket position: 0 opens, 1 inside, 2 closes
    uint32_t tupletUnit;   // value code of the tuplet's unit (low byte), 0 outside tuplets
    uint8_t lastByte;      // the value's last stored byte, kept for the project file
    uint8_t reserved2[35];  // room to 64 bytes
};
static_assert(sizeof(NoteValue) == 64, "a note value is 64 bytes");
