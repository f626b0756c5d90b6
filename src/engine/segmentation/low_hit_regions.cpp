// Default-path linking of low hits to the broadband regions above them, and the carrying on of hit
// energy from frame to frame (declared in segmentation_internal.h). Works on layers 0 and 1 of the
// worker's band records; worker thread, new ids under the region-id mutex.
#include <algorithm>
#include <vector>

#include "engine/segmentation/band_noise_levels.h"
#include "engine/segmentation/band_records.h"
#include "engine/segmentation/event_regions.h"
#include "engine/segmentation/low_hit_marking.h"
#include "engine/segmentation/region_ids.h"
#include "engine/segmentation/region_merging.h"
#include "engine/segmentation/segment_frame_ranges.h"
#include "engine/segmentation/segmentation_internal.h"

namespace {

constexpr float kLowBandsTopHz = 500.0f;
// An id of all bits set in the look-back frame marks no real region.
constexpr uint32_t kNoRegionId = 0xFFFFFFFFu;

bool ReachesLowBands(const DLSegRegion& region, float width) { return region.lowBand * width <= width + 500.0f; }

// The highest record up to 500 Hz of a frame with layer-1 tag t and no id yet, or -1.
int32_t HighestFreeHit(const DLBandRecord* records, uint32_t count, uint8_t tag) {
    int32_t highest = -1;
    for (uint32_t k = 0; k < count && records[k].frequency <= kLowBandsTopHz; ++k) {
        if (records[k].tag[1] == tag && records[k].regionId[1] == 0) highest = static_cast<int32_t>(k);
    }
    return highest;
}

// Sets the layer-1 id of every record up to 500 Hz tagged t; false when the frame has none.
bool SetHitIds(DLBlockState* worker, int32_t frame, uint8_t tag, uint32_t id) {
    uint32_t count = 0;
    DLBandRecord* records = DLBandRingFrame(worker, frame, &count);
    bool any = false;
    for (uint32_t k = 0; k < count && records[k].frequency <= kLowBandsTopHz; ++k) {
        if (records[k].tag[1] != tag) continue;
        records[k].regionId[1] = id;
        any = true;
    }
    return any;
}

void MoveAmount(DLBandRecord* record, uint32_t column, float amount) {
    record->layers[1][column] += amount;
    record->layers[0][column] -= amount;
}

// The first frames of a region over a low hit below 125 Hz: its share moves into layer 1 of the records
// above 500 Hz, falling by 5 dB a band above 750 Hz.
void MoveRegionShare(DLBlockState* worker, const DLSegRegion& region, uint32_t nb, uint32_t k500, int32_t firstFrame,
                     int32_t frame) {
    const float width = DLCoarseBandWidth;
    uint32_t columns[2];
    const uint32_t columnCount = DLBandChannelColumns(columns);
    const float* row = region.share + static_cast<size_t>(frame - firstFrame) * nb;
    float m = 0.0f;
    for (int32_t b = region.lowBand; b <= region.highBand && b < static_cast<int32_t>(nb); ++b) {
        m = std::max(m, row[b]);
        if (b * width > 750.0f) break;
    }
    uint32_t count = 0;
    DLBandRecord* records = DLBandRingFrame(worker, frame, &count);
    for (int32_t b = region.lowBand; b <= region.highBand && b < static_cast<int32_t>(nb); ++b) {
        float s = row[b];
        if (b * width > 750.0f) {
            s = std::min(s, m);
            m = s * DLDecibelsToGainF(-5);
        }
        const uint32_t end = std::min<uint32_t>(count, (b + 1) * k500);
        for (uint32_t k = b * k500; k < end; ++k) {
            DLBandRecord* record = &records[k];
            if (!(record->frequency > kLowBandsTopHz) || !(DLBandRecordAmplitude(record, 0) > 0.0f)) continue;
            for (uint32_t c = 0; c < columnCount; ++c) {
                MoveAmount(record, columns[c], std::min(s, record->layers[0][columns[c]]));
            }
            record->tag[1] = kTagLowHit;
            record->regionId[1] = region.regionId;
        }
    }
}

// The high part of a hit below 125 Hz: from the loudest layer 1 between 350 and 500 Hz, the records
// above 500 Hz up to 3000 Hz take a level falling 1 dB a record out of layer 0.
void SpreadHitUpwards(DLBlockState* worker, int32_t frame, uint32_t id) {
    uint32_t columns[2];
    const uint32_t columnCount = DLBandChannelColumns(columns);
    uint32_t count = 0;
    DLBandRecord* records = DLBandRingFrame(worker, frame, &count);
    const float fall = DLDecibelsToGainF(-1);
    for (uint32_t c = 0; c < columnCount; ++c) {
        const uint32_t column = columns[c];
        float m = 0.0f;
        for (uint32_t k = 0; k < count; ++k) {
            if (records[k].frequency >= 350.0f && records[k].frequency <= kLowBandsTopHz) m = std::max(m, records[k].layers[1][column]);
        }
        for (uint32_t k = 0; k < count && records[k].frequency <= 3000.0f; ++k) {
            if (!(records[k].frequency > kLowBandsTopHz)) continue;
            m *= fall;
            if (m < 1.0f) break;
            MoveAmount(&records[k], column, std::min(m, records[k].layers[0][column]));
            records[k].tag[1] = kTagLowHit;
            records[k].regionId[1] = id;
        }
    }
}

// Tries to link region (index r) to the hits tagged `tag`; true when at least one frame linked.
bool LinkRegion(DLBlockState* worker, uint32_t nb, uint32_t k500, int32_t firstFrame, DLSegRegion* list, uint32_t count,
                uint32_t r, uint8_t tag) {
    DLSegRegion& region = list[r];
    const float width = DLCoarseBandWidth;
    const int32_t blockEnd = SegBlockEndFrame(worker);
    const int32_t early = SegFramesFor(0.05);
    const int32_t regionStart = region.startFrame;
    const uint32_t oldId = region.regionId;
    uint32_t columns[2];
    const uint32_t columnCount = DLBandChannelColumns(columns);
    int32_t linkedFirst = -1;
    int32_t linkedLast = -1;
    for (int32_t f = std::max<int32_t>(regionStart, firstFrame); f <= std::min<int32_t>(region.endFrame, blockEnd); ++f) {
        uint32_t n = 0;
        DLBandRecord* records = DLBandRingFrame(worker, f, &n);
        const int32_t top = HighestFreeHit(records, n, tag);
        if (top < 0) continue;
        const float own = DLRegionFrameSum(&region, nb, firstFrame, f);
        bool outdone = false;
        for (uint32_t o = r + 1; o < count && !outdone; ++o) {
            const DLSegRegion& other = list[o];
            outdone = other.kind == kKindBroadband && other.startFrame <= f && other.endFrame >= f &&
                      ReachesLowBands(other, width) && DLRegionFrameSum(&other, nb, firstFrame, f) > own;
        }
        if (outdone) continue;
        region.kind = tag;
        for (uint32_t k = static_cast<uint32_t>(top) + 1; k < n && records[k].frequency <= kLowBandsTopHz; ++k) {
            records[k].tag[1] = tag;
            for (uint32_t c = 0; c < columnCount; ++c) {
                records[k].layers[1][columns[c]] = records[k].layers[0][columns[c]];
                records[k].layers[0][columns[c]] = 0.0f;
            }
        }
        SetHitIds(worker, f, tag, oldId);
        if (tag == kTagLowHit && f <= regionStart + early && region.share != nullptr) {
            MoveRegionShare(worker, region, nb, k500, firstFrame, f);
        }
        if (linkedFirst < 0) linkedFirst = f;
        linkedLast = f;
    }
    if (linkedFirst < 0) return false;
    if (tag == kTagLowHit) linkedLast = std::min(linkedLast, regionStart + early);
    region.startFrame = static_cast<uint16_t>(std::max(regionStart, linkedFirst));
    region.endFrame = static_cast<uint16_t>(std::min<int32_t>(region.endFrame, linkedLast));
    for (int32_t g = linkedFirst - 1; g >= firstFrame && SetHitIds(worker, g, tag, oldId); --g) {
    }
    for (int32_t g = linkedLast + 1; g <= blockEnd && SetHitIds(worker, g, tag, oldId); ++g) {
    }

    // The hit may go on from the previous block: then it keeps that block's id.
    uint32_t finalId = 0;
    if (linkedFirst == firstFrame) {
        uint32_t n = 0;
        const DLBandRecord* records = DLBandRingFrame(worker, firstFrame - 1, &n);
        for (uint32_t k = 0; k < n && finalId == 0; ++k) {
            const uint32_t id = records[k].regionId[1];
            if (records[k].tag[1] == tag && id != 0 && id != kNoRegionId) finalId = id;
        }
    }
    if (finalId == 0) finalId = DLRegionNewId();
    if (tag == kTagLowHit) {
        for (int32_t f = linkedFirst; f <= linkedLast; ++f) SpreadHitUpwards(worker, f, finalId);
    }
    for (int32_t f = firstFrame - static_cast<int32_t>(DLHistoryFrames); f <= blockEnd; ++f) {
        uint32_t n = 0;
        DLBandRecord* records = DLBandRingFrame(worker, f, &n);
        for (uint32_t k = 0; k < n; ++k) {
            if (records[k].tag[1] == tag && records[k].regionId[1] == oldId) records[k].regionId[1] = finalId;
        }
    }
    region.regionId = finalId;
    return true;
}

}  // namespace

void SegLinkLowHitRegions(DLBlockState* worker, uint32_t nb, uint32_t k500, int32_t firstFrame, DLSegRegion* list,
                          uint32_t count) {
    const float width = DLCoarseBandWidth;
    for (uint32_t r = 0; r < count; ++r) {
        if (list[r].kind != kKindBroadband || !ReachesLowBands(list[r], width)) continue;
        if (LinkRegion(worker, nb, k500, firstFrame, list, count, r, kTagLowHitHigh)) continue;
        LinkRegion(worker, nb, k500, firstFrame, list, count, r, kTagLowHit);
    }
}

void SegContinueLowHits(DLBlockState* worker, int32_t firstFrame) {
    uint32_t columns[2];
    const uint32_t columnCount = DLBandChannelColumns(columns);
    const int32_t blockEnd = SegBlockEndFrame(worker);
    for (int32_t f = firstFrame; f <= blockEnd; ++f) {
        uint32_t n = 0;
        DLBandRecord* records = DLBandRingFrame(worker, f, &n);
        uint32_t previousCount = 0;
        const DLBandRecord* previous = DLBandRingFrame(worker, f - 1, &previousCount);
        if (previous == nullptr) continue;
        for (uint32_t k = 0; k < n && records[k].frequency <= kLowBandsTopHz; ++k) {
            // The loudest layer 1 of the neighbouring records one frame back; ties keep k, then k - 1.
            int32_t source = -1;
            float loudest = 0.0f;
            const int32_t order[3] = {static_cast<int32_t>(k), static_cast<int32_t>(k) - 1, static_cast<int32_t>(k) + 1};
            for (int32_t candidate : order) {
                if (candidate < 0 || candidate >= static_cast<int32_t>(previousCount)) continue;
                const float a = DLBandRecordAmplitude(&previous[candidate], 1);
                if (source < 0 || a > loudest) {
                    source = candidate;
                    loudest = a;
                }
            }
            if (source < 0 || loudest < 1.0f || DLBandRecordAmplitude(&records[k], 0) < 16.0f) continue;
            for (uint32_t c = 0; c < columnCount; ++c) {
                records[k].layers[1][columns[c]] += records[k].layers[0][columns[c]];
                records[k].layers[0][columns[c]] = 0.0f;
            }
            records[k].tag[1] = previous[source].tag[1];
            records[k].regionId[1] = previous[source].regionId[1];
        }
    }
}
