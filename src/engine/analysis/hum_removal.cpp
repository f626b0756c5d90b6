// Mains hum removal (see hum_removal.h).
#include "engine/analysis/hum_removal.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "document/tracks/level_pitch_conversions.h"
#include "document/notes/note_record.h"
#include "engine/analysis/block_tables.h"

namespace {

// The comparison is strict: 55 Hz lies exactly 5 from both and does not count.
bool NearMains(float f) { return std::min(std::fabs(f - 50.0f), std::fabs(f - 60.0f)) < kHumReachHz; }

}  // namespace

float DLHumCeiling() {
    static const float ceiling = DLCompressAmplitude(128.0f) * 0.5f;
    return ceiling;
}

float DLFrameHumLevel(const DLSpectralPeak* peaks, uint32_t count) {
    const float ceiling = DLHumCeiling();
    float hum = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        // A peak at or above the ceiling is passed over, not clipped to it, so a strong low tone
        // adds nothing to the hum.
        if (!NearMains(peaks[i].frequency) || !(peaks[i].level < ceiling)) continue;
        hum = std::max(hum, peaks[i].level);
    }
    return hum;
}

float DLSteadyHumLevel(float* hum, uint32_t n) {
    if (n == 0) return 0.0f;
    double weighted = 0.0;
    double sum = 0.0;
    for (uint32_t i = 0; i < n; ++i) {
        weighted += static_cast<double>(hum[i]) * i;
        sum += hum[i];
    }
    const double centre = sum != 0.0 ? weighted / sum : weighted;
    // For n = 100 the centre must lie between 35 and 65; equal hum in the first 40 frames alone
    // centres at 19.5 and gives 0.
    if (!(0.35 * n < centre && centre < 0.65 * n)) return 0.0f;
    // Sorting destroys the frame order, so it must follow the centre. Index n / 2 is then the
    // median, the lower middle one for even n: with hum in only 2 of 4 frames it is 0.
    std::sort(hum, hum + n, std::greater<float>());
    return hum[n / 2] * 1.414214f;
}

void DLRemoveHum(DLBlockState* state, int32_t first, int32_t end, float hum) {
    const float expandedHum = DLExpandAmplitude(hum);
    for (int32_t f = first; f < end; ++f) {
        DLSpectralPeak* peaks = DLFramePeakRow(state, f);
        if (peaks == nullptr) continue;
        // A reference, so each deletion shortens both the stored count and the loop below.
        uint16_t& count = state->peakCounts[f - static_cast<int32_t>(state->firstFrame)];
        uint32_t i = 0;
        while (i < count) {
            DLSpectralPeak& p = peaks[i];
            if (p.frequency == 0.0f || p.level == 0.0f || !NearMains(p.frequency)) {
                ++i;
                continue;
            }
            // The subtraction is done on expanded amplitudes, then compressed back to a level.
            p.level = DLCompressAmplitude(DLExpandAmplitude(p.level) - expandedHum);
            if (!(p.level < kEmptyLevel)) {
                ++i;
                continue;
            }
            // Shifting keeps the peaks' order; i stays put, because the next peak now stands there
            // and still has to be tested.
            for (uint32_t k = i; k + 1 < count; ++k) peaks[k] = peaks[k + 1];
            count = static_cast<uint16_t>(count - 1);
        }
    }
}
