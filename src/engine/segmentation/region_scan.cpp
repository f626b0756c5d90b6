// Region scans (see region_scan.h): candidate search, frame-by-frame scans, band spans, span checks
// and the renewed-onset test, all on the coarse-band levels. Worker thread only; no state of its own.
#include "engine/segmentation/region_scan.h"

#include <algorithm>
#include <vector>

#include "engine/segmentation/band_records.h"
#include "engine/segmentation/segmentation_internal.h"

namespace {

// A coarse band's level must pass this before a scan starts there, and a span's strength must
// exceed the second value to count.
constexpr float kScanStartLevel = 8.0f;
constexpr float kSpanLeastStrength = 2.0f;

// Frames older than the look-back and bands outside 0..nb-1 read as 0, so band walks may step over
// the edge. There is no upper check on the frame: callers keep it at or below lastFrame.
float LevelAt(DLCoarseBandLevel* levels, const DLBlockState* worker, uint32_t nb, int32_t frame, int32_t band) {
    const int64_t row = static_cast<int64_t>(frame) - worker->firstFrame + DLHistoryFrames;
    if (row < 0 || band < 0 || band >= static_cast<int32_t>(nb)) return 0.0f;
    return DLCoarseLevelAt(levels, worker, nb, frame, static_cast<uint32_t>(band)).level;
}

// The oldest frame a backward scan may reach: the first look-back frame of the ring.
int32_t OldestFrame(int32_t firstFrame) { return firstFrame - static_cast<int32_t>(DLHistoryFrames); }

// Overwrites the record with a one-frame span; the caller has already checked that it is stronger.
// The frame must not be negative, since it is stored in 16 bits. The old endProfile is freed here
// because it described the replaced span, and a profile buffer, if present, must hold nb values.
void OfferSpan(DLSegRegion* region, int32_t frame, int32_t centre, const DLRegionSpan& span, const float* floor,
               uint32_t nb) {
    region->strength = span.strength;
    region->startFrame = static_cast<uint16_t>(frame);
    region->endFrame = static_cast<uint16_t>(frame);
    region->peakFrame = static_cast<uint16_t>(frame);
    region->centreBand = static_cast<uint16_t>(centre);
    region->lowBand = static_cast<uint16_t>(span.low);
    region->highBand = static_cast<uint16_t>(span.high);
    region->kind = 0;
    region->lowBandAtEnd = 0;
    region->highBandAtEnd = 0;
    region->centreBandAtEnd = 0;
    delete[] region->endProfile;
    region->endProfile = nullptr;
    region->regionId = 0;
    if (floor != nullptr && region->profile != nullptr) std::copy(floor, floor + nb, region->profile);
}

}  // namespace

// Walks outwards from the centre, first down and then up, comparing each band's rise over its
// floor with that of the last accepted band, not with the centre. A slope that falls gradually is
// therefore followed further than a fixed threshold would allow.
DLRegionSpan DLRegionBandEdges(DLBlockState* worker, DLCoarseBandLevel* levels, uint32_t nb, const float* floor,
                               int32_t frame, int32_t centre, float reference, const DLSegRegion* region,
                               float* meanFloor) {
    const int32_t bands = static_cast<int32_t>(nb);
    auto level = [&](int32_t b) { return LevelAt(levels, worker, nb, frame, b); };
    auto above = [&](int32_t b) { return level(b) - floor[b]; };
    // A tenth of the reference, held within 2..24: a reference of 10 gives 2, 100 gives 10 and 400
    // gives 24. Where the floor is 0 the 3 dB test passes at any positive level, so this step is
    // what keeps faint bands out.
    const float step = std::max(2.0f, std::min(24.0f, 0.1f * reference));
    const float up3 = DLDecibelsToGainF(3);
    const float up10 = DLDecibelsToGainF(10);
    const float down10 = DLDecibelsToGainF(-10);
    const bool modeA = SegModeA(worker);
    const float width = DLCoarseBandWidth;
    const float centreAbove = above(centre);
    // Outside voice mode one weak band per side is bridged: with centre 10, band 11 failing and
    // band 12 passing, the edge becomes 12 and band 11 lies inside the span. The count is not
    // reset by a later success, so a second failure on that side ends the walk.
    const int32_t allowedFailures = modeA ? 0 : 1;

    int32_t edges[2] = {centre, centre};
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t direction = side == 0 ? -1 : 1;
        float r = centreAbove;
        int32_t failures = 0;
        for (int32_t b = centre + direction; b >= 0 && b < bands; b += direction) {
            // In voice mode a high region does not reach down into the low bands unless they are as
            // strong as its centre.
            if (modeA && direction < 0 && region != nullptr && region->highBand * width > 4500.0f &&
                b * width <= 1500.0f && above(b) < centreAbove) {
                break;
            }
            const float d = above(b);
            const bool extends = level(b) > floor[b] * up3 && level(b) > floor[b] + step && d > r * down10 && d < r * up10;
            if (extends) {
                edges[side] = b;
                r = d;
                continue;
            }
            if (++failures > allowedFailures) break;
        }
    }
    // The strength takes the centre's rise and up to three span bands on each side, and divides by
    // 7 however few there are, so narrow spans score lower. A lone centre with a rise of 70 gives
    // 10; with both neighbours at 70 or more it gives 30, since each neighbour counts at most the
    // reference. The floors are summed over the same bands and divided alike, so strength plus
    // mean floor is comparable with the mean floor.
    DLRegionSpan span{edges[0], edges[1], 0.0f};
    double strength = centreAbove;
    double floors = floor[centre];
    for (int32_t b = std::max(span.low, centre - 3); b <= std::min(span.high, centre + 3); ++b) {
        if (b == centre) continue;
        strength += std::min(reference, above(b));
        floors += floor[b];
    }
    span.strength = static_cast<float>(strength / 7.0);
    *meanFloor = static_cast<float>(floors / 7.0);
    return span;
}

// The new span must still cover the core of the previous one. For a previous span of 40..47, half
// is 4, so low may be at most 44 and high at least 43. This stops a scan from sliding onto a
// neighbouring event.
int32_t DLRegionSpanCheck(const DLBlockState* worker, int32_t* low, int32_t* high, int32_t previousLow,
                          int32_t previousHigh, const DLSegRegion* region) {
    const int32_t half = std::max(1, SegNearest((previousHigh - previousLow + 1) * 0.5));
    if (!(*low <= previousLow + half && *high >= previousHigh - half)) return 0;
    if (SegModeA(worker) && region != nullptr) {
        // Voice mode keeps events on their side of 1500 Hz: a region that starts low may not spread
        // upwards, and one that reaches above 1500 Hz may not spread downwards.
        const float width = DLCoarseBandWidth;
        if (*high > previousHigh + half && region->lowBand * width < 1500.0f - width) return 0;
        if (*low < previousLow - half && region->highBand * width > 1500.0f) return 0;
    }
    // The tolerance grows with the band index, not with the span's width. For 40..47 it is 5 below
    // and 6 above: a high edge of 53 is kept, but 54 falls back to 47, the previous edge, and not
    // to 53.
    const int32_t lowReach = std::max(1, SegNearest(previousLow * 0.125));
    const int32_t highReach = std::max(1, SegNearest(previousHigh * 0.125));
    if (previousLow - lowReach > *low) *low = previousLow;
    if (previousHigh + highReach < *high) *high = previousHigh;
    return 1;
}

// At the scan's start the previous span is just the centre band, so the comparisons with it and
// with the mean floor are skipped and only the least strength is asked for. *span is written only
// on success.
bool DLRegionBestSpan(DLBlockState* worker, DLCoarseBandLevel* levels, uint32_t nb, const float* floor, int32_t frame,
                      int32_t centre, int32_t previousLow, int32_t previousHigh, bool atScanStart,
                      const DLSegRegion* region, DLRegionSpan* span) {
    if (centre < 0 || centre >= static_cast<int32_t>(nb)) return false;
    const float reference = std::max(0.0f, LevelAt(levels, worker, nb, frame, centre) - floor[centre]);
    float meanFloor = 0.0f;
    DLRegionSpan found = DLRegionBandEdges(worker, levels, nb, floor, frame, centre, reference, region, &meanFloor);
    if (!atScanStart) {
        const float regionStrength = region == nullptr ? 0.0f : region->strength;
        const float total = found.strength + meanFloor;
        // With a mean floor of 0 this passes for any positive strength, so the next test adds an
        // absolute margin. That margin grows with the strongest span recorded so far but stops at
        // 48, so a very loud peak does not cut off its own decay.
        if (!(total > meanFloor * DLCoarseBandGain5)) return false;
        if (!(total > meanFloor + std::min(48.0f, regionStrength * DLDecibelsToGainF(-30)))) return false;
        // The check may pull the edges in; the strength stays as measured on the unclipped span.
        if (DLRegionSpanCheck(worker, &found.low, &found.high, previousLow, previousHigh, region) == 0) return false;
    }
    if (!(found.strength > kSpanLeastStrength)) return false;
    *span = found;
    return true;
}

// Works in three stages: the first two frames only record the rise, then it waits until the rise
// shrinks (the attack is over), and only after that looks for a new onset. Strengths 10, 30, 45,
// 40, 60 give rises 10, 20, 15, -5, 20: the third frame ends the attack and the fifth is the first
// to be tested further.
int32_t DLRegionFollow(DLBlockState* worker, DLCoarseBandLevel* levels, uint32_t nb, const float* floor,
                       int32_t centre, float rise, int32_t frame, int32_t scanStart, int32_t direction,
                       DLSegRegion* candidate, int32_t firstFrame, int32_t lastFrame, float* previousRise,
                       bool* rising) {
    int32_t result = -1;
    if ((frame - scanStart) * direction < 2) {
        *previousRise = rise;
        return result;
    }
    if (*rising) {
        if (rise < *previousRise) *rising = false;
        *previousRise = rise;
        return result;
    }
    const int32_t before = frame - direction;
    if (rise > 8.0f && rise > *previousRise) {
        const float base = std::max(floor[centre], LevelAt(levels, worker, nb, before, centre));
        const float level = LevelAt(levels, worker, nb, frame, centre);
        // Both margins are needed: the 5 dB ratio means little over a base near 0, and the fixed 2
        // means little over a loud one.
        if (level > base + 2.0f && level > base * DLCoarseBandGain5) {
            // A renewed onset: probe the new event from this frame against the levels just before it.
            // (Against that floor the frame before always stands at 0, so a probe from further back
            // could never reach this frame.)
            std::vector<float> renewedFloor(nb, 0.0f);
            for (uint32_t b = 0; b < nb; ++b) renewedFloor[b] = LevelAt(levels, worker, nb, before, static_cast<int32_t>(b));
            // Probe mode never calls DLRegionFollow, so the recursion between the two functions
            // ends after one level.
            const int32_t probeLast = DLRegionScan(worker, levels, nb, renewedFloor.data(), centre, frame, direction,
                                                   kRegionScanProbe, candidate, firstFrame, lastFrame);
            // A probe that finds no span in its first frame returns the frame before it: from
            // frame 40 going forward it returns 39, the product is -1 and the onset is dropped.
            if ((probeLast - frame) * direction >= 0) {
                const float oldFloor = floor[centre];
                int32_t reached = probeLast;
                // Continues against the scan's original floor, not the renewed one, so the old and
                // new events are passed over as one stretch. Both frame limits are tested because
                // direction may be either sign.
                for (int32_t next = reached + direction; next <= lastFrame && next >= OldestFrame(firstFrame);
                     next += direction) {
                    const float nextLevel = LevelAt(levels, worker, nb, next, centre);
                    if (!(nextLevel > oldFloor + 2.0f && nextLevel > oldFloor * DLCoarseBandGain5)) break;
                    reached = next;
                }
                result = reached;
            }
        }
    }
    *previousRise = rise;
    return result;
}

// Each accepted span becomes the previous span for the next frame, so the edges can drift with the
// event. The scan stops at the first frame without a valid span; gaps are not bridged.
int32_t DLRegionScan(DLBlockState* worker, DLCoarseBandLevel* levels, uint32_t nb, const float* floor, int32_t centre,
                     int32_t startFrame, int32_t direction, uint32_t mode, DLSegRegion* region, int32_t firstFrame,
                     int32_t lastFrame) {
    int32_t previousLow = centre;
    int32_t previousHigh = centre;
    float previousStrength = 0.0f;
    float previousRise = 0.0f;
    bool rising = true;
    int32_t last = startFrame - direction;
    for (int32_t f = startFrame; direction > 0 ? f <= lastFrame : f >= OldestFrame(firstFrame); f += direction) {
        DLRegionSpan span{};
        if (!DLRegionBestSpan(worker, levels, nb, floor, f, centre, previousLow, previousHigh, f == startFrame, region,
                              &span)) {
            break;
        }
        last = f;
        if (mode == kRegionScanSearch) {
            const int32_t answer = DLRegionFollow(worker, levels, nb, floor, centre, span.strength - previousStrength, f,
                                                  startFrame, direction, region, firstFrame, lastFrame,
                                                  &previousRise, &rising);
            if (answer != -1) {
                // Jumps to the last frame the onset test reached, and the loop goes on from the
                // one after. The previous span stays that of the frame before the onset, and the
                // strength kept is that of the onset frame, not of the frame reached.
                f = answer;
                last = answer;
                previousStrength = span.strength;
                continue;
            }
            previousLow = span.low;
            previousHigh = span.high;
            // Look-back frames steer the span but are not recorded. The strict comparison keeps
            // the frame met first when two are equally strong.
            if (f >= firstFrame && span.strength > region->strength) OfferSpan(region, f, centre, span, floor, nb);
        } else {
            previousLow = span.low;
            previousHigh = span.high;
            // A probe's record with a profile is the search's own region (a renewed onset found while
            // searching): its strength is measured against the probe's floor, so that floor becomes its
            // profile, or growth would measure it against another floor and find nothing to take. The
            // growth's temporary records have no profile and keep none.
            if (f >= firstFrame && span.strength > region->strength) OfferSpan(region, f, centre, span, floor, nb);
        }
        previousStrength = span.strength;
    }
    return last;
}

// All bands and start frames compete for the one record, so a strength already in region acts as
// the threshold to beat.
void DLRegionFindStrongest(DLBlockState* worker, DLCoarseBandLevel* levels, uint32_t nb, DLSegRegion* region,
                           int32_t firstFrame, int32_t lastFrame) {
    if (levels == nullptr || nb == 0) return;
    const float lowestHz = SegModeA(worker) ? 1500.0f : 500.0f;
    std::vector<float> floor(nb, 0.0f);
    for (uint32_t b = 0; b < nb; ++b) {
        if (static_cast<float>(b) * DLCoarseBandWidth < lowestHz) continue;
        const int32_t band = static_cast<int32_t>(b);
        int32_t f = firstFrame;
        while (f <= lastFrame) {
            if (!(LevelAt(levels, worker, nb, f, band) > kScanStartLevel)) {
                ++f;
                continue;
            }
            // When the frame before has no ring slot, a flat floor of 8.0 stands in for it, so a
            // level of 20 counts as a rise of 12 rather than 20.
            const bool beforeRing = DLBandRingSlot(worker, f - 1) < 0;
            for (uint32_t i = 0; i < nb; ++i) {
                floor[i] = beforeRing ? kScanStartLevel : LevelAt(levels, worker, nb, f - 1, static_cast<int32_t>(i));
            }
            const int32_t last = DLRegionScan(worker, levels, nb, floor.data(), band, f, 1, kRegionScanSearch, region,
                                              firstFrame, lastFrame);
            // Resumes after the frames the scan used, so one event is not started again midway.
            // The max guarantees progress: a scan from 10 that finds nothing returns 9, and the
            // search goes on at 11.
            f = std::max(f, last) + 1;
        }
    }
}
