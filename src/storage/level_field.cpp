// Level fields of project files (see level_field.h).
#include "storage/level_field.h"

#include <algorithm>

#include "platform/byte_order_io.h"

int16_t LevelDecibelsTo128(double decibels) {
    // The cast truncates toward zero, so the half is added first: 30 dB gives 3840.5 and becomes
    // 3840.
    if (decibels >= 0.0) return static_cast<int16_t>(std::min(decibels, 30.0) * 128.0 + 0.5);
    return static_cast<int16_t>(std::max(decibels, -30.0) * 128.0 - 0.5);
}

int16_t ReadLevel128(FILE* file) {
    // The signed cast restores negative levels: 0xFF80 becomes -128, which is -1 dB.
    const int16_t stored = static_cast<int16_t>(ReadUInt16(file));
    return LevelDecibelsTo128(stored / 128.0);
}
