// The notation element of a note: one 64-byte entry of the two notation lists that every note carries
// for the notation subsystem. The document model only zeroes, copies and stores the entries; their
// meaning beyond the bar index belongs to the notation code. Plain record, no state.
#pragma once

#include <cstdint>

// One notation element (64 bytes).
// Interim: only the bar index is named; the element's own fields come with the notation subsystem.
struct NotationEntry {
    uint32_t kind;        // the notation subsystem's element word
    uint32_t barIndex;    // the bar the element belongs to
    uint8_t data[56];     // the element's further fields
};
static_assert(sizeof(NotationEntry) == 64, "a notation element is 64 bytes");
