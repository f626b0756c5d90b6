// Stereo gains of a pan value, as the re-synthesis and the segmentation spread a mono amplitude over
// the left and right channels. Pure arithmetic; any thread.
#pragma once

#include <cstdint>

// Gains of pan (-32767 left .. 32767 right) with p = 2 (pan + 32767) / 65534: out[1] = p unless mode
// is 1; out[0] = 1.0 in mode 1, else 2 - p. Mode 2 gives (left gain, right gain).
// Interim: only the arithmetic the segmentation needs; the re-synthesis side is not built.
void DLPanGains(float out[2], int32_t pan, uint32_t mode);
