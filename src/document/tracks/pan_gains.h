// Stereo gains of a pan value, as the re-synthesis and the segmentation spread a mono amplitude over
// the left and right channels. Pure arithmetic; any thread.
#pragma once

#include <cstdint>

// Gains of pan (-32767 left .. 32767 right) for the channel mode. Mode 1 (a mono output) writes only
// out[0] = 1.0 and leaves out[1] alone. Any other mode writes right = out[1] = 2 (pan + 32767) / 65534
// and left = out[0] = 2 - right: pan 0 gives 1.0 and 1.0, full left 2.0 and 0.0, full right 0.0 and
// 2.0, so a centred partial keeps its level in each channel.
void DLPanGains(float out[2], int32_t pan, uint32_t mode);
