// The spectrum meter's bands and levels (see meter_bands.h).
#include "render/meter_bands.h"

#include <cmath>

// Sorts partial frequencies into meter bars and turns the energy summed for each bar into a bar
// height.
float SpectrumMeterLevels[kMeterBandCount] = {};

uint32_t FreqToMeterBand(float hz) {
    if (hz < 40.0f) return 0;
    if (hz < 60.0f) return 1;
    if (hz < 80.0f) return 2;
    if (hz < 100.0f) return 3;
    if (hz < 1000.0f) return 3 + static_cast<uint32_t>(hz / 100.0f);
    // The offsets join the ranges without a gap: 999 Hz gives 3 + 9 = 12 and 1000 Hz gives 12 + 1
    // = 13.
    if (hz < 10000.0f) return 12 + static_cast<uint32_t>(hz / 1000.0f);
    if (hz < 22000.0f) return 17 + static_cast<uint32_t>(hz / 2000.0f);
    return 28;
}

void DLSetSpectrumMeter(const float energies[kMeterBandCount]) {
    for (uint32_t band = 0; band < kMeterBandCount; ++band) {
        const float e = energies[band];
        SpectrumMeterLevels[band] =
            e <= 0.0f ? 0.0f : static_cast<float>(std::pow(e * 0.7071067812 / 32767.0, 0.6020599913));
    }
}
