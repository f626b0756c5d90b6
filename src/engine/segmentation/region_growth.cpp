// Region growth and trim (see region_growth.h): frame-by-frame growth with the renewed-onset test,
// share bookkeeping against the coarse-band levels, the link to a carried region and the trim at
// -20 dB. Worker thread only.
#include "engine/segmentation/region_growth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/segmentation/region_scan.h"
#include "engine/segmentation/segmentation_internal.h"

namespace {

// Follows one event region through the coarse-band levels frame by frame and moves what lies above
// the region's profile out of the levels into its share array. GrowthArea bundles the worker,
// levels, region and frame window for the helpers and owns none of them. DLRegionGrow either
// continues a carried region forward from its stored block-end span, or grows a new one both ways
// from its peak frame, tries to link it to a carried region and trims it until a pass cuts
// nothing. Levels change in place, so a later reader sees only what earlier growth left there.
struct GrowthArea {
    DLBlockState* worker;
    DLCoarseBandLevel* levels;
    uint32_t nb;
    DLSegRegion* region;
    int32_t firstFrame;
    int32_t lastFrame;

    DLCoarseBandLevel& Level(int32_t frame, int32_t band) const {
        return DLCoarseLevelAt(levels, worker, nb, frame, static_cast<uint32_t>(band));
    }
    float& Share(int32_t frame, int32_t band) const {
        // The array holds one row of nb cells per frame, starting at firstFrame: with nb 20, frame
        // firstFrame + 2 and band 5 is cell 45. A frame before firstFrame would give a negative
        // row that the cast turns into a huge index, so callers must stay inside the window.
        return region->share[static_cast<size_t>(frame - firstFrame) * nb + static_cast<uint32_t>(band)];
    }
    // Takes the region's part of a level above its profile, treating the level as `used`.
    void TakeShare(int32_t frame, int32_t band, float used) const {
        DLCoarseBandLevel& entry = Level(frame, band);
        // With a profile of 4 and a level of 10, used 10 moves 6 into the share and leaves 4,
        // while used 7 moves only 3 and leaves 7. A level at or below the profile gives nothing,
        // so taking a cell twice does not drain it further.
        const float share = std::max(0.0f, used - region->profile[band]);
        Share(frame, band) += share;
        entry.level = std::max(0.0f, entry.level - share);
    }
    void GiveBack(int32_t frame, int32_t band) const {
        float& share = Share(frame, band);
        // The share is cleared after it is returned, so giving a cell back twice adds nothing the
        // second time.
        Level(frame, band).level += share;
        share = 0.0f;
    }
};

// Stores the span, centre and levels of the block's last frame for the next block.
void KeepBlockEnd(const GrowthArea& area, int32_t frame, const DLRegionSpan& span) {
    DLSegRegion* region = area.region;
    region->lowBandAtEnd = static_cast<uint16_t>(span.low);
    region->highBandAtEnd = static_cast<uint16_t>(span.high);
    region->centreBandAtEnd = region->centreBand;
    // The region owns this array and reuses it once it exists, so the allocation happens only the
    // first time.
    if (region->endProfile == nullptr) region->endProfile = new (std::nothrow) float[area.nb]();
    if (region->endProfile == nullptr) return;  // out of memory: the next block starts it afresh
    // The caller has already taken this frame's shares, so the stored profile holds the levels
    // that remain without the region.
    for (uint32_t b = 0; b < area.nb; ++b) region->endProfile[b] = area.Level(frame, static_cast<int32_t>(b)).level;
}

// Grows the region from startFrame in direction until its level falls away.
void GrowOneWay(const GrowthArea& area, int32_t startFrame, int32_t direction, int32_t low, int32_t high) {
    DLSegRegion* region = area.region;
    const int32_t centre = region->centreBand;
    // The growth window may run past the block, so the frame whose state the next block needs is
    // tracked apart from lastFrame.
    const int32_t blockLast = area.worker->endFrame - 1;
    const float fall = DLDecibelsToGainF(-10);
    const float renewal = DLDecibelsToGainF(7);
    bool rising = true;
    float previousStrength = 0.0f;
    float previousRise = 0.0f;
    for (int32_t f = startFrame; f >= area.firstFrame && f <= area.lastFrame; f += direction) {
        DLRegionSpan span{};
        if (!DLRegionBestSpan(area.worker, area.levels, area.nb, region->profile, f, centre, low, high,
                              f == startFrame, region, &span)) {
            break;
        }
        const float rise = span.strength - previousStrength;
        // The test comes before any share is taken, so the frame that ends the growth stays out of
        // the region. It cannot stop the growth while rising is still true. Off the default path a
        // weak frame that gained more than 32 over the previous one is also let through.
        if (!rising && span.strength < region->strength * fall && (SegDefaultPath(area.worker) || rise <= 32.0f)) break;

        DLSegRegion probe{};
        const int32_t coveredFrom = f;
        int32_t answer = DLRegionFollow(area.worker, area.levels, area.nb, region->profile, centre, rise, f, startFrame,
                                        direction, &probe, area.firstFrame, area.lastFrame, &previousRise, &rising);
        // The probe is only scratch for the follow call, so an end profile it was given has to be
        // freed here on every turn of the loop.
        delete[] probe.endProfile;
        // A renewed onset counts only if the probe is at least 7 dB above the previous frame's
        // strength; otherwise the frame is handled as ordinary growth.
        if (answer != -1 && !(probe.strength >= previousStrength * renewal)) answer = -1;

        if (answer == -1) {
            for (int32_t b = span.low; b <= span.high; ++b) area.TakeShare(f, b, area.Level(f, b).level);
        } else {
            // A renewed event up to frame `answer`: the gap is bridged with levels that fall linearly
            // from the frame before it towards the frame after it.
            const int32_t after = answer + direction;
            // The bridge needs a frame on its far side. When the renewed event runs to the edge of
            // the window, growth ends before frame f and the gap is left untouched.
            if (after < area.firstFrame || after > area.lastFrame) break;
            DLRegionSpan afterSpan{};
            if (!DLRegionBestSpan(area.worker, area.levels, area.nb, region->profile, after, centre, low, high, true,
                                  region, &afterSpan)) {
                afterSpan = span;
            }
            const int32_t gap = std::abs(answer - f) + 1;
            const int32_t beforeGap = f - direction;
            for (int32_t b = afterSpan.low; b <= afterSpan.high; ++b) {
                // The frame before the gap may lie in the history kept ahead of firstFrame, which
                // has levels but no share cells; it is read here and never taken from.
                const float p = beforeGap >= area.firstFrame - static_cast<int32_t>(DLHistoryFrames)
                                    ? area.Level(beforeGap, b).level
                                    : 0.0f;
                // Capping the far end at the near level keeps the bridge from rising towards a
                // louder frame after the gap.
                const float q = std::min(p, area.Level(after, b).level);
                for (int32_t offset = 0; offset < gap; ++offset) {
                    const int32_t g = f + offset * direction;
                    // With a gap of 3 the weights are 0.8, 0.6 and 0.4, so p = 10 and q = 5 give
                    // 9, 8 and 7.
                    const float w = 1.0f - static_cast<float>(offset + 1) / static_cast<float>(gap + 2);
                    // The bridge is also capped by the level actually present, so the region never
                    // takes more than the frame holds, and the renewed event keeps what stands
                    // above the bridge.
                    area.TakeShare(g, b, std::min(area.Level(g, b).level, p * w + q * (1.0f - w)));
                }
            }
            span = afterSpan;
            // The loop step then moves on to the frame after the gap, the one whose span was just
            // measured.
            f = answer;
        }

        // The next frame is searched around this span, so the region can drift in frequency, while
        // lowBand and highBand below only ever widen to cover every span met.
        low = span.low;
        high = span.high;
        region->lowBand = static_cast<uint16_t>(std::min<int32_t>(region->lowBand, span.low));
        region->highBand = static_cast<uint16_t>(std::max<int32_t>(region->highBand, span.high));
        if (direction > 0) {
            region->endFrame = static_cast<uint16_t>(std::max<int32_t>(region->endFrame, f));
        } else {
            region->startFrame = static_cast<uint16_t>(std::min<int32_t>(region->startFrame, f));
        }
        // A bridge can jump over the block's last frame, so the whole range from coveredFrom to f
        // is checked rather than f alone.
        if (blockLast >= std::min(coveredFrom, f) && blockLast <= std::max(coveredFrom, f)) KeepBlockEnd(area, blockLast, span);
        previousStrength = span.strength;
    }
}

// Links a region that reaches back to the block's first frame to the carried region it continues:
// the closest block-end span that overlaps it and passes the span check.
void LinkCarried(const DLBlockState* worker, DLSegRegion* region, DLSegRegion* carried, uint32_t carriedCount) {
    int32_t best = -1;
    int32_t bestDistance = 0;
    for (uint32_t i = 0; i < carriedCount; ++i) {
        const DLSegRegion& entry = carried[i];
        if (entry.regionId == 0) continue;
        if (entry.lowBandAtEnd > region->highBand || entry.highBandAtEnd < region->lowBand) continue;
        // The check receives copies because it takes the bounds by pointer; the region's own bands
        // must stay as grown for the distance below.
        int32_t low = region->lowBand;
        int32_t high = region->highBand;
        if (DLRegionSpanCheck(worker, &low, &high, entry.lowBandAtEnd, entry.highBandAtEnd, region) == 0) continue;
        // Bands 4..9 against a stored span of 5..12 give 1 + 3 = 4. On a tie the earlier carried
        // entry wins.
        const int32_t distance = std::abs(region->lowBand - entry.lowBandAtEnd) + std::abs(region->highBand - entry.highBandAtEnd);
        if (best < 0 || distance < bestDistance) {
            best = static_cast<int32_t>(i);
            bestDistance = distance;
        }
    }
    if (best < 0) return;
    const DLSegRegion& entry = carried[best];
    // Taking over the older start is what later tells DLRegionGrow to leave the region untrimmed.
    region->startFrame = entry.startFrame;
    region->kind = entry.kind;
    region->regionId = entry.regionId;
    region->lowBand = std::min(region->lowBand, entry.lowBandAtEnd);
    region->highBand = std::max(region->highBand, entry.highBandAtEnd);
}

// One trim pass over bands and frames; true when something was cut.
bool TrimOnce(const GrowthArea& area) {
    DLSegRegion* region = area.region;
    const float cut = DLDecibelsToGainF(-20);
    const int32_t first = std::max<int32_t>(area.firstFrame, region->startFrame);
    const int32_t last = std::min<int32_t>(region->endFrame, area.lastFrame);
    const int32_t low = region->lowBand;
    const int32_t high = region->highBand;
    if (first > last || low > high) return false;
    const int32_t frames = last - first + 1;
    const int32_t bands = high - low + 1;
    bool changed = false;

    // Bands.
    std::vector<double> bandTotal(bands, 0.0);
    for (int32_t b = low; b <= high; ++b) {
        for (int32_t f = first; f <= last; ++f) bandTotal[b - low] += area.Share(f, b);
    }
    const int32_t peakBand = low + static_cast<int32_t>(std::max_element(bandTotal.begin(), bandTotal.end()) - bandTotal.begin());
    // The limit is relative to the strongest band. If every share is zero the limit is zero too,
    // and the strict comparison in bandWeak then cuts nothing.
    const double bandLimit = bandTotal[peakBand - low] * cut;
    const int32_t midFirst = first + frames / 3;
    const int32_t midLast = last - frames / 3;
    auto bandWeak = [&](int32_t b) {
        if (!(bandTotal[b - low] < bandLimit)) return false;
        float largest = 0.0f;
        for (int32_t f = midFirst; f <= midLast; ++f) largest = std::max(largest, area.Share(f, b));
        // A band with a low total survives if its strongest cell in the middle third, held for a
        // third of the frames, would reach the limit. With 10 frames numbered 0..9 the middle is
        // 3..6.
        return largest * (frames / 3.0) < bandLimit;
    };
    int32_t newLow = low;
    // The walk goes outward from the peak and stops at the first weak band, so everything beyond
    // it is cut as well, even a stronger band further out.
    for (int32_t b = peakBand - 1; b >= low; --b) {
        if (bandWeak(b)) {
            newLow = b + 1;
            break;
        }
    }
    int32_t newHigh = high;
    for (int32_t b = peakBand + 1; b <= high; ++b) {
        if (bandWeak(b)) {
            newHigh = b - 1;
            break;
        }
    }
    for (int32_t b = low; b <= high; ++b) {
        if (b >= newLow && b <= newHigh) continue;
        for (int32_t f = first; f <= last; ++f) area.GiveBack(f, b);
        changed = true;
    }
    region->lowBand = static_cast<uint16_t>(newLow);
    region->highBand = static_cast<uint16_t>(newHigh);

    // Frames.
    std::vector<double> frameTotal(frames, 0.0);
    for (int32_t f = first; f <= last; ++f) {
        // Frame totals use only the bands just kept, since the others have already given their
        // shares back.
        for (int32_t b = newLow; b <= newHigh; ++b) frameTotal[f - first] += area.Share(f, b);
    }
    const int32_t peakFrame = first + static_cast<int32_t>(std::max_element(frameTotal.begin(), frameTotal.end()) - frameTotal.begin());
    const double frameLimit = frameTotal[peakFrame - first] * cut;
    const int32_t keptBands = newHigh - newLow + 1;
    const int32_t midLow = newLow + keptBands / 3;
    const int32_t midHigh = newHigh - keptBands / 3;
    auto frameWeak = [&](int32_t f) {
        if (!(frameTotal[f - first] < frameLimit)) return false;
        float largest = 0.0f;
        for (int32_t b = midLow; b <= midHigh; ++b) largest = std::max(largest, area.Share(f, b));
        return largest * (keptBands / 3.0) < frameLimit;
    };
    int32_t newFirst = first;
    for (int32_t f = peakFrame - 1; f >= first; --f) {
        if (frameWeak(f)) {
            newFirst = f + 1;
            break;
        }
    }
    int32_t newLast = last;
    for (int32_t f = peakFrame + 1; f <= last; ++f) {
        if (frameWeak(f)) {
            newLast = f - 1;
            break;
        }
    }
    for (int32_t f = first; f <= last; ++f) {
        if (f >= newFirst && f <= newLast) continue;
        for (int32_t b = newLow; b <= newHigh; ++b) area.GiveBack(f, b);
        changed = true;
    }
    region->startFrame = static_cast<uint16_t>(newFirst);
    region->endFrame = static_cast<uint16_t>(newLast);
    return changed;
}

}  // namespace

void DLRegionGrow(DLBlockState* worker, DLCoarseBandLevel* levels, uint32_t nb, DLSegRegion* region, int32_t firstFrame,
                  int32_t lastFrame, DLSegRegion* carried, uint32_t carriedCount) {
    if (worker == nullptr || levels == nullptr || region == nullptr || region->share == nullptr ||
        region->profile == nullptr || nb == 0) {
        return;
    }
    const GrowthArea area{worker, levels, nb, region, firstFrame, lastFrame};
    const bool startedBefore = region->startFrame < firstFrame;
    if (startedBefore) {
        // A region carried from the previous block goes on from the span it had at that block's end.
        const int32_t low = region->lowBandAtEnd;
        // Both bounds are copied before the fields are cleared. KeepBlockEnd fills the fields
        // again only if this growth covers the block's last frame.
        const int32_t high = region->highBandAtEnd;
        region->centreBand = region->centreBandAtEnd;
        region->lowBandAtEnd = 0;
        region->highBandAtEnd = 0;
        region->centreBandAtEnd = 0;
        GrowOneWay(area, firstFrame, 1, low, high);
        return;
    }
    const int32_t peak = region->peakFrame;
    // Forward growth widens the region's bands, so the peak span is saved for the backward pass to
    // start from the same place.
    const int32_t peakLow = region->lowBand;
    const int32_t peakHigh = region->highBand;
    GrowOneWay(area, peak, 1, peakLow, peakHigh);
    // Starting one frame before the peak keeps the peak frame from being processed twice; with the
    // peak at firstFrame the loop does not run at all.
    GrowOneWay(area, peak - 1, -1, peakLow, peakHigh);
    if (region->startFrame <= firstFrame && carriedCount > 0 && carried != nullptr) {
        LinkCarried(worker, region, carried, carriedCount);
    }
    if (region->startFrame < firstFrame) return;
    // Cutting frames changes the band totals, so another pass may find new weak bands. Each pass
    // that returns true removes at least one band or frame and the peak always stays, so the loop
    // ends.
    while (TrimOnce(area)) {
    }
}
