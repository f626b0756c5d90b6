// The output format of rendered audio (see output_format.h).
#include "render/output_format.h"

WaveFormat OutputFormat = {kWaveFormatPcm, 2, kDefaultOutputRate, kDefaultOutputRate * 4, 4, 16, 0, 0};

int32_t SecondsToSamples(double seconds) {
    return static_cast<int32_t>(seconds * OutputFormat.sampleRate + 0.5);
}

int32_t SecondsToBufferBytes(int32_t n, double seconds) { return n * SecondsToSamples(seconds) * 4; }
