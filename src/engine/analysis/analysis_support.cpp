// Small numeric routines of the analysis core (see analysis_support.h): minimum track lengths, band
// table look-ups, harmonic-number ranges, match scores and weights. Reads the run record it is given
// (the mode views for the note passes' minimum length), the band table, the loudness table and the
// track table; keeps no state.
#include "engine/analysis/analysis_support.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/tracks/level_pitch_conversions.h"
#include "document/harmonics/loudness_tables.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "engine/fepping/analysis_modes.h"

namespace {

// Worker tables from this size on are mapped on their own, in small pages: a block writes each frame's
// slots only as far as that frame's records reach, so the pages past them are never made resident.
constexpr size_t kMappedTableBytes = size_t{2} << 20;
constexpr size_t kSmallPageBytes = 4096;

// Kept just before a worker table: where its memory came from, to give it back.
struct WorkerTableHeader {
    void* base;     // the mapping or the calloc block
    size_t length;  // bytes of the mapping; 0 for a calloc block
};
constexpr size_t kHeaderRoom = 64;  // keeps a calloc'd table 64-byte aligned

// Above this fundamental, harmonic matches weigh a frequency change far less (310 Hz per unit).
constexpr float kMatchSplitHz = 147.1958f;
constexpr float kMatchSplitLowModeHz = 173.17154f;
// Pans this far apart still count as one source.
constexpr int32_t kPanSameSource = 28672;
// The row of the loudness table used for weighting: -40 dB.
constexpr uint32_t kLoudnessWeightRow = 40;

// DLMinTrackFrames with the three mode settings it reads.
uint32_t MinTrackFrames(bool low, uint16_t voices, bool voice, uint8_t kind, int32_t track, float f) {
    if (kind != 1) return 1;
    double seconds = 0.0;
    if (low) {
        seconds = f < 50.0f ? 0.1 : 0.07;
    } else if (voices == 1) {
        seconds = 0.025;
    } else if (voice) {
        seconds = 0.1;
    } else if (f > 1000.0f) {
        seconds = 0.05;
    } else {
        seconds = std::max(0.06, std::min(0.1, 20.0 / f));  // twenty periods
    }
    const DLTrack* record = DLTrackRecord(track < 0 ? -1 : track);
    if (record == nullptr || record->timeStep <= 0.0) return 1;
    return std::max<uint32_t>(1, static_cast<uint32_t>(seconds / record->timeStep + 0.5));
}

}  // namespace

uint32_t DLMinTrackFrames(const DLRunSettings& run, uint8_t kind, int32_t track, float f) {
    return MinTrackFrames(run.modeLow != 0, run.voices, run.modeVoice != 0, kind, track, f);
}

uint32_t DLMinTrackFrames(uint8_t kind, int32_t track, float f) {
    return MinTrackFrames(modeLow != 0, polyphony, modeVoice != 0, kind, track, f);
}

uint32_t DLTrackHasEnoughPoints(const DLPartialTrack* track, uint32_t m) {
    if (track == nullptr || track->points == nullptr) return 0;
    uint32_t counted = 0;
    for (uint32_t i = 0; i < track->pointCount; ++i) {
        if ((track->points[i].flags & (kPointInterpolated | kPointLowContinuity)) == 0) ++counted;
        if (counted >= m) return 1;
    }
    return 0;
}

const DLBandTableEntry* DLFindUnpitchedBand(uint32_t id) {
    if (id < 192 || DLBandTable.entries[0].kind == 0) return nullptr;
    for (const DLBandTableEntry& entry : DLBandTable.entries) {
        if (entry.kind == 0) return nullptr;
        if (entry.kind == static_cast<uint8_t>(id)) return &entry;
    }
    return nullptr;
}

float DLUnpitchedBandFrequency(uint32_t id, uint32_t n) {
    const DLBandTableEntry* entry = DLFindUnpitchedBand(id);
    if (entry == nullptr) return 0.0f;
    const float value = entry->low + (entry->high - entry->low) / entry->binCount * (static_cast<float>(n) - 1.0f);
    return value < entry->high ? value : 0.0f;
}

uint32_t DLUnpitchedBandIndex(uint32_t id, float f) {
    const DLBandTableEntry* entry = DLFindUnpitchedBand(id);
    if (entry == nullptr) return 0;
    const float k = (f - entry->low) / ((entry->high - entry->low) / entry->binCount) + 1.5f;
    if (!(k >= 1.0f && k < 49.0f)) return 0;
    return static_cast<uint32_t>(k);
}

void DLHarmonicNumberRange(int32_t* lo, int32_t* hi, float t, float f, float f0, float B) {
    double n = 0.0;
    if (f * 0.125f <= f0 || B == 0.0f) {
        n = static_cast<double>(f) / f0;
    } else {
        // Invert n f0 (1 + B (n^2 - 1)) = f, the cubic B n^3 + (1 - B) n - f / f0 = 0, by Cardano.
        const double b = B;
        const double p = (1.0 - b) / b;
        const double q = -static_cast<double>(f) / (static_cast<double>(f0) * b);
        const double s = std::sqrt(q * q / 4.0 + p * p * p / 27.0);
        n = std::cbrt(s - q / 2.0) - std::cbrt(q / 2.0 + s);
    }
    const double w = std::min(2.0, static_cast<double>(t) / (2.0 * f0));
    *lo = std::max<int32_t>(1, static_cast<int32_t>(n - w + 0.5));
    *hi = std::min<int32_t>(48, static_cast<int32_t>(n + w + 0.5));
}

float DLHarmonicMatchScore(const DLRunSettings& run, float a0, float a1, float f0, float f1, float scale) {
    const float d = a0 >= a1 ? f0 - f1 : f1 - f0;
    const float e = std::fabs(a0 - a1) / scale;
    const float split = run.modeLow != 0 ? kMatchSplitLowModeHz : kMatchSplitHz;
    float x = 0.0f;
    if (f0 < split) {
        x = std::min(d / (run.modeLow != 0 ? 10.0f : 8.5f), e);
    } else {
        x = std::max(d / 310.0f, e);
    }
    return 1.0f - std::min(1.0f, x);
}

double DLPanCloseness(int32_t p, int32_t q) {
    const int32_t distance = std::abs(p - q);
    return 1.0 - std::max(0, distance - kPanSameSource) / 36862.0;
}

double DLLoudnessWeighted(double a, float f) {
    if (DLLoudnessTable == nullptr) return 0.0;
    const int32_t column = static_cast<int32_t>(std::clamp(f, 20.0f, 14999.0f));
    const float gain = DLLoudnessTable[kLoudnessWeightRow * kLoudnessColumns + static_cast<uint32_t>(column)];
    return DLCompressAmplitude(DLExpandAmplitude(static_cast<float>(a)) * gain);
}

double DLDecayFactor(uint32_t n) { return std::pow(0.99, static_cast<double>(n)); }

float DLPeakSpacingSteps(float f) { return std::min(49.0f, f / 18.0f); }

void* DLAllocWorkerTable(size_t count, size_t size) {
    if (size != 0 && count > (SIZE_MAX - 2 * kMappedTableBytes) / size) return nullptr;
    const size_t bytes = std::max<size_t>(1, count * size);
    if (bytes < kMappedTableBytes) {
        void* block = std::calloc(1, bytes + 2 * kHeaderRoom);
        if (block == nullptr) return nullptr;
        const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHeaderRoom + 63) & ~uintptr_t{63};
        auto* header = reinterpret_cast<WorkerTableHeader*>(start - sizeof(WorkerTableHeader));
        header->base = block;
        header->length = 0;
        return reinterpret_cast<void*>(start);
    }
    // The table starts on the page after the mapping's first, which holds only the header.
    const size_t rounded = (bytes + kSmallPageBytes - 1) & ~(kSmallPageBytes - 1);
    const size_t length = rounded + kSmallPageBytes;
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(base) + kSmallPageBytes;
    auto* header = reinterpret_cast<WorkerTableHeader*>(start - sizeof(WorkerTableHeader));
    header->base = base;
    header->length = length;
    return reinterpret_cast<void*>(start);
}

void DLFreeWorkerTable(void* table) {
    if (table == nullptr) return;
    const auto* header =
        reinterpret_cast<const WorkerTableHeader*>(reinterpret_cast<uintptr_t>(table) - sizeof(WorkerTableHeader));
    if (header->length == 0) {
        std::free(header->base);
        return;
    }
    munmap(header->base, header->length);
}

void DLPopulateWorkerTable(void* table, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    if (table == nullptr) return;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(table) + kSmallPageBytes - 1) & ~(kSmallPageBytes - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(table) + bytes) & ~(kSmallPageBytes - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)table;
    (void)bytes;
#endif
}

void DLPopulateWrittenRange(void* from, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    if (from == nullptr || bytes == 0) return;
    // A page holding a byte of a mapping lies wholly in it, so the rounded range stays inside.
    const uintptr_t start = reinterpret_cast<uintptr_t>(from) & ~(kSmallPageBytes - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(from) + bytes + kSmallPageBytes - 1) & ~(kSmallPageBytes - 1);
    madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)from;
    (void)bytes;
#endif
}
