// Coarse-band noise floors (see band_noise_levels.h): histogram quantiles of the record amplitudes
// around each coarse band of each frame. Worker thread; reads the worker's band-record ring.
#include "engine/segmentation/band_noise_levels.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/segmentation/band_records.h"
#include "engine/segmentation/segment_frame_ranges.h"

float DLCoarseBandWidth = 0.0f;

namespace {

// Records below this frequency hold the low hits and never count towards a floor.
constexpr float kFloorLowestHz = 500.0f;
// A window's peak is never taken below this, so near-silent bands keep a small positive floor.
constexpr float kFloorLeastPeak = 1024.0f;

// The 1/6 quantile of one window of records into scratch; false when no record of the window
// counts. Records [begin, end) of the frame.
bool WindowLevel(const DLBandRecord* records, int32_t begin, int32_t end, DLCoarseBandLevel* scratch) {
    float peak = 0.0f;
    bool any = false;
    for (int32_t k = begin; k < end; ++k) {
        if (records[k].frequency < kFloorLowestHz) continue;
        peak = std::max(peak, DLBandRecordAmplitude(&records[k], 0));
        any = true;
    }
    if (!any) return false;
    peak = std::max(peak, kFloorLeastPeak);
    std::memset(scratch->histogram, 0, sizeof(scratch->histogram));
    uint32_t counted = 0;
    for (int32_t k = begin; k < end; ++k) {
        if (records[k].frequency < kFloorLowestHz) continue;
        const float ratio = DLBandRecordAmplitude(&records[k], 0) / peak * 511.0f;
        const int32_t step = std::clamp(static_cast<int32_t>(ratio), 0, static_cast<int32_t>(kLevelHistogramSteps) - 1);
        ++scratch->histogram[step];
        ++counted;
    }
    const uint32_t target = static_cast<uint32_t>(static_cast<float>(counted) / 6.0f + 0.5f);
    float q = 511.0f;
    uint32_t sum = 0;
    for (uint32_t i = 0; i < kLevelHistogramSteps; ++i) {
        sum += scratch->histogram[i];
        // An empty step is passed over: with a target of 0 it would otherwise divide 0 by 0.
        if (sum >= target && scratch->histogram[i] != 0) {
            q = static_cast<float>(i + 1) - static_cast<float>(sum - target) / scratch->histogram[i];
            break;
        }
    }
    scratch->level = q * (1.0f / 512.0f) * peak;
    scratch->peak = peak;
    scratch->total = static_cast<uint16_t>(counted);
    return true;
}

}  // namespace

DLCoarseBandLevel* DLBandNoiseLevels(DLBlockState* worker, uint32_t k500, uint32_t windows, int32_t firstFrame,
                                     int32_t lastFrame, uint32_t* bandCount) {
    *bandCount = 0;
    const uint32_t bands = DLBandRingBandCount(worker);
    if (worker == nullptr || k500 == 0 || bands == 0 || lastFrame < firstFrame) return nullptr;
    const int64_t rows = static_cast<int64_t>(lastFrame) - worker->firstFrame + DLHistoryFrames + 1;
    if (rows <= 0) return nullptr;
    const uint32_t nb = (bands + k500 - 1) / k500;
    DLCoarseBandLevel* levels = new (std::nothrow) DLCoarseBandLevel[static_cast<size_t>(rows) * nb]();
    if (levels == nullptr) return nullptr;
    *bandCount = nb;

    const int32_t w = static_cast<int32_t>(k500);
    DLCoarseBandLevel scratch{};
    for (int32_t f = firstFrame; f <= lastFrame; ++f) {
        if (DLBandRingSlot(worker, f) < 0) continue;
        uint32_t count = 0;
        const DLBandRecord* records = DLBandRingFrame(worker, f, &count);
        const int32_t n = static_cast<int32_t>(count);
        for (uint32_t b = 0; b < nb; ++b) {
            const int32_t band = static_cast<int32_t>(b);
            const int32_t starts[3] = {(band - 3) * w, (band - 6) * w, band * w};
            DLCoarseBandLevel& entry = DLCoarseLevelAt(levels, worker, nb, f, b);
            for (uint32_t t = 0; t < std::min<uint32_t>(windows, 3); ++t) {
                if (starts[t] + 4 * w > n) break;
                const int32_t begin = std::max(0, starts[t]);
                const int32_t end = std::min(n, starts[t] + 7 * w);
                if (!WindowLevel(records, begin, end, &scratch)) continue;
                if (!(scratch.level > entry.level)) continue;
                entry.level = scratch.level;
                entry.levelCopy = scratch.level;
                entry.peak = scratch.peak;
                entry.total = scratch.total;
                std::memcpy(entry.histogram, scratch.histogram, sizeof(entry.histogram));
                entry.steps = kLevelHistogramSteps;
            }
        }
    }
    return levels;
}

void DLBandNoiseLevelsFree(DLCoarseBandLevel* levels) { delete[] levels; }
