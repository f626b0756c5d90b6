// The 30-bar spectrum meter of the menu bar: the band a partial's frequency falls in and the levels the
// mix-list collector leaves for the meter after each playback collection. Bands 0 to 28 are used (band 29
// stays 0). Written by the playback thread; read without a lock by the menu bar on the main thread.
#pragma once

#include <cstdint>

constexpr uint32_t kMeterBandCount = 30;

// Meter levels, 1.0 = full height.
extern float SpectrumMeterLevels[kMeterBandCount];

// The meter band of a frequency (Hz): 0 below 40, 1 below 60, 2 below 80, 3 below 100; one band per
// 100 Hz up to 1000 (4 .. 12), one per 1000 Hz up to 10000 (13 .. 21), one per 2000 Hz up to 22000
// (22 .. 27); 28 from 22000 up.
uint32_t FreqToMeterBand(float hz);

// Writes the meter levels from summed band energies (16-bit units): 0 for e <= 0, else
// (e x 0.7071067812 / 32767)^0.6020599913.
void DLSetSpectrumMeter(const float energies[kMeterBandCount]);
