// The harmonic density table (see harmonic_density_table.h). The wave reader and the channel reads
// are the fepping road's own (engine/fepping/wave_checks.h, input_feed.h).
#include "engine/harmonic_density_table.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <cstring>
#include <vector>

#include "engine/analysis/analysis_fft.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/fepping/analysis_modes.h"
#include "engine/fepping/engine_mutexes.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping/input_feed.h"
#include "engine/fepping/wave_checks.h"
#include "platform/message_box.h"
#include "platform/numeric_arrays.h"

namespace {

// A bin's magnitude is normalised by the window length and the RMS of a unit sine.
constexpr double kUnitSineRms = 0.7071067812;

// The density of one windowed spectrum of w points (interleaved complex values).
double WindowDensity(const double* spectrum, uint32_t w) {
    double density = 0.0;
    // Bins 0 and 1 and the topmost ones are left out; w = 1024 sums bins 2 to 510.
    for (uint32_t k = 2; k + 2 <= w / 2; ++k) {
        const double magnitude = ComplexMagnitude(spectrum[2 * k], spectrum[2 * k + 1]);
        // The floor applies after the square root, so a normalised magnitude must exceed 16 to
        // count for more than 4. A silent window therefore still adds 4 for each bin: 509 bins at
        // w = 1024 give 2036.
        density += std::max(kDensityBinFloor, std::sqrt(magnitude / w / kUnitSineRms));
    }
    return density;
}

// Turns w samples of the analysed channel (8- or 16-bit, as read) into doubles.
void SamplesToDoubles(double* out, const uint8_t* bytes, uint32_t w, uint32_t bytesPerSample) {
    for (uint32_t i = 0; i < w; ++i) {
        if (bytesPerSample == 2) {
            int16_t s = 0;
            std::memcpy(&s, bytes + 2 * i, 2);
            out[i] = s;
        } else {
            // Unsigned 8-bit samples are centred and brought to the 16-bit scale, so both widths
            // give comparable densities: 128 becomes 0, 255 becomes 32512 and 0 becomes -32768.
            out[i] = (static_cast<int32_t>(bytes[i]) - 128) * 256.0;
        }
    }
}

}  // namespace

float* DLCreateHarmonicDensityTable(uint32_t n, float* total) {
    *total = 0.0f;
    const uint32_t w = 2 * DLBinCountForRate();
    const uint32_t windowsPerCell = std::max<uint32_t>(1, DLBlockSamples() / w);

    MutexGuard guard(&WaveFileMutex);
    DLWaveReader reader = {};
    if (DLWaveReaderOpen(&reader, FeppingReadPath, 0) != 0) {
        // Released before the box is shown, so that the mutex is not held while the message waits
        // for the user.
        guard.Release();
        ShowMessage(0, u"Input Wave file could not be opened by DLCreateHarmonicDensityTable (1)", 0);
        return nullptr;
    }
    // The trailing parentheses zero the cells, which the sums below and the cells no window
    // reaches both depend on.
    float* cells = new (std::nothrow) float[n]();
    if (cells == nullptr) {
        DLWaveReaderClose(&reader);
        return nullptr;
    }
    const WaveFormat& format = *DLSourceWave.format;
    const uint32_t bytesPerSample = format.bitsPerSample / 8;
    // An absent count becomes 0, so the loop runs no window and the table stays zero.
    const uint64_t dataFrames = reader.sampleCount == kWaveFieldAbsent ? 0 : reader.sampleCount;
    if (bytesPerSample == 1 || bytesPerSample == 2) {
        std::vector<uint8_t> raw(static_cast<size_t>(w) * bytesPerSample);
        std::vector<double> window(w);
        std::vector<double> samples(w);
        std::vector<double> spectrum(2 * static_cast<size_t>(w));
        MakeHannWindow(window.data(), w);
        // One plan serves all windows, as they share the length w, and is freed after the loop.
        DLFftPlan* plan = DLNewFftPlan(w);
        const uint64_t windows = static_cast<uint64_t>(windowsPerCell) * n;
        // With 4 windows a cell and n = 3, k takes 0, 2, 4 up to 10, and windows 4 and 6 land in
        // cell 1. The second test ends the loop at the first window that would run past the data.
        for (uint64_t k = 0; k < windows && (k + 1) * w <= dataFrames; k += 2) {
            // k * w counts sample frames and blockAlign turns them into bytes; the 64-bit k keeps
            // the product from wrapping in long files.
            mmioSeek(reader.handle, static_cast<int64_t>(reader.dataOffset + k * w * format.blockAlign), 0);
            // Cleared for each window so that a short read cannot leave the previous window's
            // samples behind.
            std::memset(raw.data(), 0, raw.size());
            DLReadChannelBlock(reader.handle, raw.data(), static_cast<uint32_t>(raw.size()), 0);
            SamplesToDoubles(samples.data(), raw.data(), w, bytesPerSample);
            DLMultiplyArrays(samples.data(), samples.data(), window.data(), w);
            DLFftForward(spectrum.data(), samples.data(), w, plan);
            const double density = WindowDensity(spectrum.data(), w);
            cells[k / windowsPerCell] += static_cast<float>(density);
            *total += static_cast<float>(density);
        }
        DLFreeFftPlan(plan);
    }
    DLWaveReaderClose(&reader);
    return cells;
}
