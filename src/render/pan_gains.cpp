// Pan gains (see pan_gains.h).
#include "render/pan_gains.h"

// Splits pan linearly into two gains; centre pan 0 makes both 1.0.
void DLPanGains(float out[2], int32_t pan, uint32_t mode) {
    const float p = 2.0f * static_cast<float>(pan + 32767) / 65534.0f;
    out[0] = mode == 1 ? 1.0f : 2.0f - p;
    out[1] = p;
}
