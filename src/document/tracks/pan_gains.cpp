// Pan gains (see pan_gains.h).
#include "document/tracks/pan_gains.h"

// Derives the left gain from the right, so outside mode 1 the two sum to 2.
void DLPanGains(float out[2], int32_t pan, uint32_t mode) {
    if (mode == 1) {
        out[0] = 1.0f;
        return;
    }
    const float right = 2.0f * static_cast<float>(pan + 32767) / 65534.0f;
    out[0] = 2.0f - right;
    out[1] = right;
}
