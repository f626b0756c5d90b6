// How much tonal content the source wave holds in each of n equal stretches: short Hann-windowed spectra of
// the mix channel, every other window, summed into one density per stretch. Reads the fepping state's read
// path and source format (DLSourceWave) through the engine's wave reader, and takes WaveFileMutex around
// the open and the reads. Nothing in the fepping road calls it; it measures a source before or after a fep.
#pragma once

#include <cstdint>

// The per-bin floor of the density: a bin's normalised magnitude counts as at least this much.
constexpr double kDensityBinFloor = 4.0;

// Measures the read path (FeppingReadPath) in n cells. W = 2 x DLBinCountForRate() samples a window;
// c = max(1, DLBlockSamples() / W) windows a cell (the windows of one analysis block). For the
// windows k = 0, 2, 4, ... below c x n that lie wholly inside the data, W samples of the mix channel
// (DLReadChannelBlock channel 0, in DLSourceWave's format) are Hann-windowed and transformed; the
// window's density is the sum over bins 2 .. W / 2 - 2 of max(kDensityBinFloor, sqrt(|X| / W /
// 0.7071067812)), added to cell k / c and to *total. Cells with no whole window left stay 0 (a source
// shorter than one window gives an all-zero table and a total of 0).
// Returns a new array of n floats that the caller frees with delete[], *total set (0 first); or null
// when the source cannot be opened, after showing "Input Wave file could not be opened by
// DLCreateHarmonicDensityTable (1)" (shown on the main thread only, like every fixed-text box); null
// too, with nothing shown, when the array cannot be allocated. An
// 8-bit source is read as (u - 128) x 256. Takes WaveFileMutex for the open and the reads; any thread.
float* DLCreateHarmonicDensityTable(uint32_t n, float* total);
