// Default-path burst search (declared in segmentation_internal.h): short, loud bursts of energy above
// 3000 Hz become kind-18 regions and tag layer 0 of their frames. Worker thread; new ids under the
// region-id mutex.
#include <new>

#include "engine/segmentation/band_records.h"
#include "engine/segmentation/event_regions.h"
#include "engine/segmentation/region_ids.h"
#include "engine/segmentation/region_merging.h"
#include "engine/segmentation/segment_frame_ranges.h"
#include "engine/segmentation/segmentation_internal.h"

namespace {

// A burst starts at this summed level above 3000 Hz, must peak at the second and ends once the level
// falls below the third.
constexpr float kBurstStart = 8192.0f;
constexpr float kBurstPeak = 16384.0f;
constexpr float kBurstEnd = 4096.0f;

// Sums layer 0 amplitudes from 3000 Hz up. A frame outside the ring has no records and gives 0,
// which lets the search look one frame ahead at the ring's end.
float HighEnergy(DLBlockState* worker, int32_t frame) {
    uint32_t count = 0;
    const DLBandRecord* records = DLBandRingFrame(worker, frame, &count);
    double sum = 0.0;
    for (uint32_t k = 0; k < count; ++k) {
        if (records[k].frequency >= 3000.0f) sum += DLBandRecordAmplitude(&records[k], 0);
    }
    return static_cast<float>(sum);
}

}  // namespace

void SegFindBursts(DLBlockState* worker, uint32_t nb, int32_t firstFrame, DLSegRegion** list, uint32_t* count) {
    const int32_t blockEnd = SegBlockEndFrame(worker);
    const int32_t shortest = SegFramesFor(0.035);
    int32_t f = firstFrame;
    while (f <= blockEnd) {
        if (!(HighEnergy(worker, f) >= kBurstStart)) {
            ++f;
            continue;
        }
        const int32_t start = f;
        int32_t peakFrame = -1;
        float peakValue = 0.0f;
        int32_t end = start;
        // Follows the burst one frame at a time. Levels 9000, 20000, 12000, 3000 put the peak at
        // the second frame and the end at the third, because the fourth is below 4096.
        for (int32_t g = start;; ++g) {
            const float here = HighEnergy(worker, g);
            const float next = HighEnergy(worker, g + 1);
            if (here > peakValue) peakValue = here;
            // The first frame after the start that does not rise becomes the peak and stays so. If
            // the level falls from the start on, this is the second frame, though peakValue keeps
            // the first frame's level.
            if (peakFrame < 0 && g > start && here >= next) peakFrame = g;
            // Once a peak is set, a new rise also closes the burst, so the rising frame can open
            // the next one.
            if (g >= blockEnd || (peakFrame >= 0 && (next < kBurstEnd || next > here))) {
                end = g;
                break;
            }
        }
        // Whatever the frame length, a burst needs at least three frames.
        if (peakValue >= kBurstPeak && end - start + 1 >= shortest && end - start >= 2 && *count < kMaxBlockRegions) {
            // The list is made at full capacity on first need, so a list passed in must also have
            // room for kMaxBlockRegions entries. If the allocation fails, the burst is dropped and
            // the scan goes on.
            if (*list == nullptr) *list = new (std::nothrow) DLSegRegion[kMaxBlockRegions]();
            if (*list != nullptr) {
                DLSegRegion& region = (*list)[*count];
                region = DLSegRegion{};
                region.kind = kKindBroadband;
                region.regionId = DLRegionNewId();
                region.lowBand = 0;
                region.highBand = static_cast<uint16_t>(nb == 0 ? 0 : nb - 1);
                region.startFrame = static_cast<uint16_t>(start < firstFrame ? firstFrame : start);
                region.endFrame = static_cast<uint16_t>(end);
                // No peak is set when the level still rises at the block's end, so the last frame
                // stands in.
                region.peakFrame = static_cast<uint16_t>(peakFrame < 0 ? end : peakFrame);
                ++*count;
                for (int32_t h = region.startFrame; h <= end; ++h) {
                    uint32_t n = 0;
                    DLBandRecord* records = DLBandRingFrame(worker, h, &n);
                    // Tags every record of the frame, also those below 3000 Hz, replacing earlier
                    // layer 0 tags.
                    for (uint32_t k = 0; k < n; ++k) {
                        records[k].tag[0] = kKindBroadband;
                        records[k].regionId[0] = region.regionId;
                    }
                }
            }
        }
        f = end + 1;
    }
}
