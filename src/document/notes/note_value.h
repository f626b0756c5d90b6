// NoteValue: one written note or rest value as the notation code stores it in a note record. Each note
// carries two lists of them (made on first use, see note_record.h); the notation code fills and reads
// the fields, the document model only zeroes, copies and stores the entries, and the project file keeps
// each named field. An entry may also carry a byte block and sub-records read from a project file; both
// live in storage owned by the entry's list (note_record.h), so entries stay plain 64-byte records that
// may be copied and moved inside their list.
#pragma once

#include <cstdint>

#include "document/notes/notation_sub_record.h"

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
    uint8_t reserved2[3];  // not used
    // The byte block and sub-records the entry carries (null and 0 for none). They point into the
    // storage of the list that holds the entry: copy an entry to another note's list only through
    // DLNoteCopyNotationList, and set them only through DLNoteSetNotationExtras.
    const uint8_t* block;
    uint32_t blockLength;
    uint32_t subRecordCount;
    const NotationSubRecord* subRecords;
    uint8_t reserved3[8];  // room to 64 bytes
};
static_assert(sizeof(NoteValue) == 64, "a note value is 64 bytes");
