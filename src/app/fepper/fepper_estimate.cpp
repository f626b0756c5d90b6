// The fepping time estimate (see fepper_estimate.h). Relies on the options (fepper_options.h), the
// worker count, the separation job count, the FepList entry fields and the open-file queue.
// Main thread.
#include "app/fepper/fepper_estimate.h"

#include <algorithm>

#include "document/feps/fep_list_table.h"
#include "engine/fepper/fepper_entry_fields.h"
#include "engine/fepper/fepper_options.h"
#include "app/fepper/fepper_separation.h"
#include "engine/fepper/fepper_worker_count.h"
#include "engine/fepping_options.h"
#include "platform/system_info.h"
#include "storage/open_file_queue.h"

namespace {

constexpr int32_t kMostSections = 32;
// Memory below which the GPU's section length is capped, in GB, and the caps by memory band.
constexpr int32_t kUncappedMemoryGB = 54;

// Section length in minutes on the CPU road.
int32_t CpuSectionMinutes(int32_t memoryGB) {
    if (memoryGB >= 31) return 30;
    if (memoryGB < 15) return 8;
    return 15;
}

// Section length in minutes on the GPU road, before the memory cap.
int32_t GpuSectionMinutes(int32_t gpuMB) {
    if (gpuMB >= 20480) return 30;
    if (gpuMB >= 16384) return 20;
    if (gpuMB >= 12288) return 10;
    if (gpuMB / 1024 >= 11) return 8;
    return 4;
}

// The longest section installed memory allows on the GPU road (memory of 55 GB and more has no cap).
int32_t MemorySectionCap(int32_t memoryGB) {
    if (memoryGB <= 10) return 4;
    if (memoryGB <= 14) return 8;
    // From 15 GB on, every further 8 GB allow 4 minutes more: 12 for 15..22, ..., 28 for 47..54.
    return 12 + 4 * ((memoryGB - 15) / 8);
}

}  // namespace

int32_t FepperSectionCount(uint32_t word, float minutes) {
    const int32_t memoryGB = InstalledMemoryMB >> 10;
    int32_t length = 0;
    if ((word & kFepperUseGpu) == 0 || !FepperHasEnoughMemory()) {
        length = CpuSectionMinutes(memoryGB);
    } else {
        length = GpuSectionMinutes(FepperGpuMemoryMB);
        if (memoryGB <= kUncappedMemoryGB) length = std::min(length, MemorySectionCap(memoryGB));
    }
    const int32_t sections = static_cast<int32_t>(minutes / static_cast<float>(length) + 0.95f);
    return std::clamp(sections, 1, kMostSections);
}

int32_t FepperEntrySectionCount(int32_t fepIndex) {
    const FepListEntry* entry = FepListEntryAt(fepIndex);
    if (entry == nullptr) return 1;
    return FepperSectionCount(entry->fepperBits, entry->duration / 60.0f);
}

float FepperJobsFactor() {
    switch (FepperDemucsJobs()) {
        case 1: return 1.0f;
        case 2: return 0.53f;
        case 3: return 0.39f;
        default: return 0.3f;
    }
}

float FepperEstimateTime(uint32_t word, float* parts, float minutes) {
    float local[kFepperEstimateParts];
    float* out = parts != nullptr ? parts : local;
    if (word == 0) word = FepperOptionWord(nullptr);
    const int32_t threads = std::max(1, FepperWorkerCount((word & kFepperSeveralProcesses) != 0,
                                                          (word & kFepperReduceThreads) != 0));
    const float clockMHz = CPUSpeedMHz > 0 ? static_cast<float>(CPUSpeedMHz) : 3000.0f;
    float base = 1.3f / static_cast<float>(threads) * 3000.0f / clockMHz;
    if ((word & kFepperDownmix) != 0) base *= 0.75f;
    const float perMinute = minutes != 0.0f ? base * minutes : base;
    std::fill(out, out + kFepperEstimateParts, 0.0f);

    if ((word & (kFepperWantSixStem | kFepperWantFourStem)) != 0) {
        float separation = 0.0f;
        float setup = 0.0f;
        float factor = 0.0f;
        if ((word & kFepperUseGpu) != 0 && FepperHasEnoughMemory()) {
            separation = minutes != 0.0f ? 0.6f * minutes : 0.6f;
            setup = 6.0f;
            factor = 6.3f;
        } else {
            separation = perMinute * FepperJobsFactor();
            setup = 8.0f;
            factor = 560.0f;
        }
        // The faster speed/quality choices leave the model's time out of the estimate.
        if ((word & kFepperSpeedQualityMask) != 0) {
            setup = 0.0f;
            factor = 0.0f;
        }
        separation *= factor;
        if (minutes == 0.0f) setup /= 3.0f;
        if ((word & kFepperWantSixStem) != 0) {
            out[kFepperPartSixStemSetup] = setup;
            out[kFepperPartSixStemModel] = separation;
        }
        if ((word & kFepperWantFourStem) != 0) {
            out[kFepperPartFourStemSetup] = setup;
            out[kFepperPartFourStemModel] = separation;
        }
    }
    if ((word & kFepperStemsOnly) == 0) {
        if ((word & kFepperBass) != 0) out[kFepperPartBass] = perMinute * 33.25f + 1.0f;
        if ((word & kFepperDrums) != 0) out[kFepperPartDrums] = perMinute * 21.56f + 1.0f;
        const float otherTime = perMinute * 111.95f + 1.0f;
        if ((word & kFepperOther) != 0) out[kFepperPartOther] = otherTime;
        if ((word & kFepperGuitar) != 0) out[kFepperPartGuitar] = otherTime;
        if ((word & kFepperPiano) != 0) out[kFepperPartPiano] = otherTime;
        if ((word & kFepperWideFew) != 0) out[kFepperPartWideFew] = perMinute * 62.34f + 1.0f;
        if ((word & kFepperVoice) != 0) out[kFepperPartVoice] = perMinute * 62.34f + 1.0f;
    }
    const float sections = minutes != 0.0f ? static_cast<float>(FepperSectionCount(word, minutes)) : 1.0f;
    float total = sections * out[kFepperPartFourStemSetup] + out[kFepperPartFourStemModel] +
                  sections * out[kFepperPartSixStemSetup] + out[kFepperPartSixStemModel];
    for (int32_t part = kFepperPartBass; part < kFepperEstimateParts; ++part) total += out[part];
    return total;
}

float FepperPendingMinutes() {
    float seconds = 0.0f;
    for (uint32_t i = 0; i < OpenFileQueue.count && i < kOpenFileQueueLimit; ++i) {
        const float duration = OpenFileQueue.entries[i].duration;
        const float end = FepRangeEnd < 0.0f ? duration : FepRangeEnd;
        seconds += std::max(0.0f, std::min(duration, end) - std::max(FepRangeStart, 0.0f));
    }
    return seconds / 60.0f;
}
