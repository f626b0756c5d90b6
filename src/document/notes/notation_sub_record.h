// A sub-record of a notation element: seven 32-bit values whose meaning belongs to the notation code.
// Plain record, no state.
#pragma once

#include <cstdint>

struct NotationSubRecord {
    int32_t values[7];
};
