// Layer assignment and background sharing (see region_layers.h). Amplitudes are on the expanded scale.
// Worker thread only.
#include "engine/segmentation/region_layers.h"

#include <algorithm>
#include <vector>

#include "document/notes/note_record.h"
#include "engine/segmentation/band_noise_levels.h"
#include "engine/segmentation/band_records.h"
#include "engine/segmentation/low_hit_marking.h"
#include "engine/segmentation/region_merging.h"
#include "engine/segmentation/segment_frame_ranges.h"
#include "engine/segmentation/segmentation_internal.h"

namespace {

// Low hits live up to this frequency; regions are spread only into the records above it.
constexpr float kLowBandsTopHz = 500.0f;
// Layer 0 holds the energy not yet assigned and layer 1 the low-hit energy, so the search for a
// free layer starts above both.
constexpr uint32_t kFirstEventLayer = 2;
constexpr uint32_t kLastEventLayer = 7;

// A record of a coarse band's records that takes part in a region's layer.
struct EligibleRecord {
    DLBandRecord* record;
    // The region's share of the whole coarse-band cell; every record gathered from that cell
    // carries the same value.
    float share;
};

// The first of layers 2..7 whose amplitude is 0 on every record; 7 when each is used somewhere.
template <typename RecordOf>
uint32_t FirstFreeLayer(size_t n, RecordOf recordOf) {
    for (uint32_t layer = kFirstEventLayer; layer <= kLastEventLayer; ++layer) {
        bool free = true;
        // With no records to check, the first layer counts as free and 2 is returned.
        for (size_t i = 0; i < n && free; ++i) {
            const DLBandRecord* record = recordOf(i);
            if (record != nullptr && DLBandRecordAmplitude(record, layer) != 0.0f) free = false;
        }
        if (free) return layer;
    }
    return kLastEventLayer;
}

// Works in two separate steps: first the region's share is moved out of layer 0 in the records
// above 500 Hz, then low-hit energy already tagged with the region's id is moved out of layer 1 in
// the records up to 500 Hz. Each step gathers its records over all frames before choosing a layer,
// so that one layer serves the whole step. The two steps may end up in different layers.
void AssignRegionLayer(DLBlockState* worker, uint32_t k500, const DLSegRegion& region, int32_t firstFrame,
                       int32_t lastFrame, uint32_t nb) {
    uint32_t columns[2];
    const uint32_t columnCount = DLBandChannelColumns(columns);
    std::vector<EligibleRecord> eligible;
    // Shares exist only for the window, so a region that began in an earlier block is clipped to
    // firstFrame before the array is indexed.
    const int32_t first = std::max<int32_t>(firstFrame, region.startFrame);
    const int32_t last = std::min<int32_t>(region.endFrame, lastFrame);
    for (int32_t f = first; f <= last; ++f) {
        uint32_t count = 0;
        DLBandRecord* records = DLBandRingFrame(worker, f, &count);
        for (int32_t b = region.lowBand; b <= region.highBand && b < static_cast<int32_t>(nb); ++b) {
            const float s = region.share[static_cast<size_t>(f - firstFrame) * nb + b];
            if (!(s > 0.0f)) continue;
            // Coarse band b covers the k500 records from b * k500 on: with k500 10, band 2 is
            // records 20..29. The end is cut at the number of records the frame really has.
            const uint32_t end = std::min<uint32_t>(count, (b + 1) * k500);
            for (uint32_t k = b * k500; k < end; ++k) {
                if (records[k].frequency > kLowBandsTopHz && DLBandRecordAmplitude(&records[k], 0) > 0.0f) {
                    eligible.push_back({&records[k], s});
                }
            }
        }
    }
    if (!eligible.empty()) {
        const uint32_t layer = FirstFreeLayer(eligible.size(), [&](size_t i) { return eligible[i].record; });
        for (const EligibleRecord& entry : eligible) {
            DLBandRecord* record = entry.record;
            // This matters when layer 7 was returned as the fallback: records already using it are
            // skipped, so another region's energy and id there are not overwritten.
            if (DLBandRecordAmplitude(record, layer) != 0.0f) continue;
            for (uint32_t c = 0; c < columnCount; ++c) {
                // The amount is capped by what layer 0 holds, so layer 0 cannot go negative. A
                // share of 3 against 5 moves 3 and leaves 2; against 2 it moves 2 and leaves 0.
                const float amount = std::min(entry.share, record->layers[0][columns[c]]);
                record->layers[layer][columns[c]] = amount;
                record->layers[0][columns[c]] -= amount;
            }
            record->tag[layer] = kTagLowHitHigh;
            record->regionId[layer] = region.regionId;
        }
    }

    // The region's low-hit energy in layer 1 moves into a layer of its own.
    std::vector<DLBandRecord*> hits;
    const int32_t hitFirst = std::max<int32_t>(static_cast<int32_t>(worker->firstFrame), region.startFrame);
    const int32_t hitLast = std::min<int32_t>(worker->endFrame, region.endFrame);
    for (int32_t f = hitFirst; f <= hitLast; ++f) {
        uint32_t count = 0;
        DLBandRecord* records = DLBandRingFrame(worker, f, &count);
        // Stopping at the first record above 500 Hz relies on the records being in rising order of
        // frequency.
        for (uint32_t k = 0; k < count && records[k].frequency <= kLowBandsTopHz; ++k) {
            const DLBandRecord& r = records[k];
            if (r.tag[1] == kTagLowHitHigh && r.regionId[1] == region.regionId && DLBandRecordAmplitude(&r, 1) > 0.0f) {
                hits.push_back(&records[k]);
            }
        }
    }
    if (hits.empty()) return;
    std::vector<DLBandRecord*> sounding;
    for (DLBandRecord* record : hits) {
        // Only hits that still have layer-0 energy decide which layer is free; if there are none,
        // the search returns layer 2.
        if (DLBandRecordAmplitude(record, 0) > 0.0f) sounding.push_back(record);
    }
    const uint32_t layer = FirstFreeLayer(sounding.size(), [&](size_t i) { return sounding[i]; });
    for (DLBandRecord* record : hits) {
        for (uint32_t c = 0; c < columnCount; ++c) {
            // The energy is added rather than assigned because the chosen layer was not checked on
            // every hit and may be the fallback, so it can already hold something.
            record->layers[layer][columns[c]] += record->layers[1][columns[c]];
            record->layers[1][columns[c]] = 0.0f;
        }
        // Left and right are cleared explicitly, whichever columns the channel mode lists, so no
        // layer-1 energy stays behind in them.
        record->layers[1][kBandColumnLeft] = 0.0f;
        record->layers[1][kBandColumnRight] = 0.0f;
        record->tag[layer] = kTagLowHitHigh;
        record->regionId[layer] = region.regionId;
        record->tag[1] = 0;
        record->regionId[1] = 0;
    }
}

}  // namespace

float DLBandRecordLevel(const float* layer) {
    if (layer == nullptr) return 0.0f;
    if (AnalysisChannelSlots < 3) return layer[kBandColumnLeft];
    return (layer[kBandColumnLeft] + layer[kBandColumnRight]) * 0.5f;
}

void DLRegionAssignLayers(DLBlockState* worker, uint32_t nb, uint32_t k500, DLSegRegion* list, uint32_t count,
                          int32_t firstFrame, int32_t lastFrame, bool shareBackground) {
    if (worker == nullptr || worker->bandRecords == nullptr) return;
    // Regions are served in list order: each one takes from what the earlier ones left in layer 0
    // and sees the layers they filled as occupied.
    for (uint32_t i = 0; list != nullptr && i < count; ++i) {
        const DLSegRegion& region = list[i];
        if (region.kind != kTagLowHitHigh || region.share == nullptr || region.regionId == 0) continue;
        AssignRegionLayer(worker, k500, region, firstFrame, lastFrame, nb);
    }
    // Sharing must come last, because it empties layer 0 wherever a tagged layer has energy and
    // would leave the regions nothing to take.
    if (shareBackground) DLBlockShareBackground(worker, firstFrame, lastFrame);
}

void DLFrameShareBackground(const DLBlockState* worker, DLBandRecord* records, uint32_t unused, uint32_t first,
                            uint32_t last) {
    (void)unused;
    if (records == nullptr) return;
    uint32_t columns[2];
    const uint32_t columnCount = DLBandChannelColumns(columns);
    // The range includes last, and it is also bounded by the fixed record capacity of a frame.
    for (uint32_t k = first; k <= last && k < kMaxFrameBandRecords; ++k) {
        DLBandRecord& record = records[k];
        bool sounding = false;
        for (uint32_t c = 0; c < columnCount; ++c) {
            const uint32_t column = columns[c];
            const float a = record.layers[0][column];
            if (!(a > 0.0f)) continue;
            // Noted before the column is emptied, since the tag at the end depends on whether the
            // record had layer-0 energy on entry.
            sounding = true;
            double total = 0.0;
            for (uint32_t layer = 1; layer < kBandRecordLayers; ++layer) {
                if (record.tag[layer] == kTagLowHitHigh || record.tag[layer] == kKindHighShort) {
                    total += record.layers[layer][column];
                }
            }
            // Without energy in a tagged layer there is no proportion to share by, so the column
            // keeps its layer-0 energy.
            if (!(total > 0.0)) continue;
            for (uint32_t layer = 1; layer < kBandRecordLayers; ++layer) {
                if (record.tag[layer] != kTagLowHitHigh && record.tag[layer] != kKindHighShort) continue;
                // With 6 in layer 0 and tagged layers of 1 and 2, the total is 3; they gain 2 and
                // 4 and become 3 and 6. Each layer is read before its own update and the total is
                // fixed beforehand, so the order of the layers does not matter.
                record.layers[layer][column] += static_cast<float>(a * (record.layers[layer][column] / total));
            }
            record.layers[0][column] = 0.0f;
        }
        if (sounding && !(SegDefaultPath(worker) && record.tag[0] == kKindBroadband)) record.tag[0] = kKindBackground;
    }
}

void DLBlockShareBackground(DLBlockState* worker, int32_t firstFrame, int32_t lastFrame) {
    for (int32_t f = firstFrame; f <= lastFrame; ++f) {
        uint32_t count = 0;
        DLBandRecord* records = DLBandRingFrame(worker, f, &count);
        // An empty frame must be skipped because count - 1 is unsigned and would wrap to the
        // largest value.
        if (records == nullptr || count == 0) continue;
        DLFrameShareBackground(worker, records, 0, 0, count - 1);
    }
}
