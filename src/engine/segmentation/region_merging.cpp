// Region merging and classification (see region_merging.h): width order, pair merging on the default
// path, the mode path and in voice mode, kinds 18 and 64, the mode-path joins, the voice-mode demotion
// of weak long kind-64 regions, and the default-path steps on low hits and bursts.
// Worker thread; new ids under the region-id mutex.
#include "engine/segmentation/region_merging.h"

#include <algorithm>
#include <cstdlib>

#include "engine/segmentation/band_noise_levels.h"
#include "engine/segmentation/band_records.h"
#include "engine/segmentation/segmentation_internal.h"

namespace {

// Turns a block's grown regions into events by merging pairs that belong together and giving the
// results a kind. DLRegionClassify sorts the regions by width, merges them, sets kinds and then
// runs steps that depend on the mode or path; DLRegionMerge does the joining and can also be
// called on its own. The carried array holds copies of regions matched by id, so a change of id or
// a newly set kind is written there too, or the next block would continue an event under stale
// data. Merging and removal shift the list, so indices and references into it do not survive them.
void SetCarriedIds(DLSegRegion* carried, uint32_t carriedCount, uint32_t from, uint32_t to) {
    for (uint32_t i = 0; carried != nullptr && i < carriedCount; ++i) {
        if (carried[i].regionId == from) carried[i].regionId = to;
    }
}

// More than one carried entry can have the same id after merges, so the loop does not stop at the
// first match.
void SetCarriedKinds(DLSegRegion* carried, uint32_t carriedCount, uint32_t id, uint8_t kind) {
    for (uint32_t i = 0; carried != nullptr && i < carriedCount; ++i) {
        if (carried[i].regionId == id) carried[i].kind = kind;
    }
}

// Sum of a region's share over the cells of frames first..last and bands low..high.
double ShareSum(const DLSegRegion& region, uint32_t nb, int32_t firstFrame, int32_t first, int32_t last, int32_t low,
                int32_t high) {
    if (region.share == nullptr) return 0.0;
    double sum = 0.0;
    // The start is clamped to the window and the bands to 0..nb - 1, but last is used as given, so
    // it must lie within the frames the share array covers.
    for (int32_t f = std::max(first, firstFrame); f <= last; ++f) {
        for (int32_t b = std::max(low, 0); b <= high && b < static_cast<int32_t>(nb); ++b) {
            sum += region.share[static_cast<size_t>(f - firstFrame) * nb + b];
        }
    }
    return sum;
}

bool BeganBefore(const DLSegRegion& region, int32_t blockFirst) { return region.startFrame < blockFirst; }

// Whether pair (i, j) of the width-ordered list is one event.
bool ShouldMerge(const DLBlockState* worker, const DLSegRegion& a, const DLSegRegion& b, uint32_t nb,
                 int32_t firstFrame, int32_t blockFirst) {
    const float width = DLCoarseBandWidth;
    // Two regions that both continue older events of different kinds stay apart, since a merged
    // region can keep only one kind and id.
    if (BeganBefore(a, blockFirst) && BeganBefore(b, blockFirst) && a.kind != b.kind) return false;
    const int32_t longest = SegFramesFor(0.5);
    if (SegModeA(worker)) {
        // True for a region that starts below 3000 Hz and also ends below 6500 Hz; such a region
        // is barred from the high group.
        auto middle = [&](const DLSegRegion& r) { return r.lowBand * width < 3000.0f && r.highBand * width < 6500.0f; };
        const bool bothLow = a.lowBand * width < 1500.0f && b.lowBand * width < 1500.0f;
        const bool bothHigh = a.lowBand * width >= 1500.0f && b.lowBand * width >= 1500.0f && !middle(a) && !middle(b);
        // Both must start below 1500 Hz or both must count as high, so a pair starting at 1000 Hz
        // and 4000 Hz is refused.
        if (!bothLow && !bothHigh) return false;
        // Two unclassified regions may not join into an event longer than half a second; once
        // either has a kind this limit does not apply.
        if (a.kind == 0 && b.kind == 0 &&
            std::max(a.endFrame, b.endFrame) - std::min(a.startFrame, b.startFrame) > longest) {
            return false;
        }
    }
    int32_t near = SegFramesFor(0.1);
    if (!SegDefaultPath(worker)) {
        // The tolerance is half the length of a, at least 1 frame and at most 0.05 s: a region of
        // 6 frames allows 3 if 0.05 s is 3 frames or more.
        near = std::max(1, std::min(SegFramesFor(0.05), SegNearest((a.endFrame - a.startFrame + 1) * 0.5)));
    }
    // In the classification a is the wider region, having been sorted first, so b has to fit into
    // its time span with this tolerance at each end.
    if (b.startFrame < a.startFrame - near || b.endFrame > a.endFrame + near) return false;
    const int32_t kb = SegNearest(width / 500.0f);
    if (SegDefaultPath(worker)) {
        // On the default path the bands need not overlap: b may end up to 2 * kb bands below a or
        // begin up to kb above it, but both starts and both ends must lie less than near frames
        // apart.
        if (!(b.highBand >= a.lowBand - 2 * kb && b.lowBand <= a.highBand + kb &&
              std::abs(a.endFrame - b.endFrame) < near && std::abs(a.startFrame - b.startFrame) < near)) {
            return false;
        }
    } else if (b.lowBand < a.lowBand - kb || b.highBand > a.highBand + kb) {
        return false;
    }
    const double own = ShareSum(a, nb, firstFrame, b.startFrame, b.endFrame, b.lowBand, b.highBand);
    const double other = ShareSum(b, nb, firstFrame, b.startFrame, b.endFrame, b.lowBand, b.highBand);
    // Both sums cover the cells of b. The pair is refused when a, even raised by 10 dB, holds less
    // there than b does. If a holds nothing there at all the test is skipped, so neighbours
    // without common cells can still merge.
    if (own != 0.0 && own * DLDecibelsToGainF(10) < other) return false;
    return true;
}

// Removes a region and frees its share; its end profile belongs to the carried copies by now.
void RemoveRegion(DLSegRegion* list, uint32_t index, uint32_t* count) {
    delete[] list[index].share;
    delete[] list[index].profile;
    // The entries are copied with their pointers, so after the shift the last slot repeats its
    // neighbour; it is reset below so that no array has two owners in the list.
    for (uint32_t k = index; k + 1 < *count; ++k) list[k] = list[k + 1];
    --*count;
    list[*count] = DLSegRegion{};
}

}  // namespace

float DLRegionFrameSum(const DLSegRegion* region, uint32_t nb, int32_t firstFrame, int32_t frame) {
    // A missing share array, a frame before the window or an empty band range gives 0. A frame
    // past the end of the window is not caught, so the caller has to keep to it.
    if (region == nullptr || region->share == nullptr || frame < firstFrame || region->lowBand > region->highBand) {
        return 0.0f;
    }
    double sum = 0.0;
    for (uint32_t b = region->lowBand; b <= region->highBand && b < nb; ++b) {
        sum += region->share[static_cast<size_t>(frame - firstFrame) * nb + b];
    }
    return static_cast<float>(sum);
}

void DLRegionMerge(DLBlockState* worker, uint32_t nb, int32_t firstFrame, DLSegRegion* list, uint32_t i, uint32_t j,
                   uint32_t* count, DLSegRegion* carried, uint32_t carriedCount) {
    if (list == nullptr || i >= *count || j >= *count || i == j) return;
    const int32_t blockFirst = static_cast<int32_t>(worker->firstFrame);
    // Both references point into the list and are valid only until RemoveRegion shifts it, which
    // is why the removal is the last step.
    DLSegRegion& a = list[i];
    DLSegRegion& b = list[j];
    // The id of a survives when a is the older event, when both are older and when both are new.
    if (!BeganBefore(a, blockFirst) || BeganBefore(b, blockFirst)) {
        SetCarriedIds(carried, carriedCount, b.regionId, a.regionId);
    } else {
        // Only the merged-in region continues an older event: the result keeps its kind and id.
        const uint32_t oldId = a.regionId;
        a.kind = b.kind;
        a.regionId = b.regionId;
        SetCarriedIds(carried, carriedCount, oldId, b.regionId);
    }
    a.lowBand = std::min(a.lowBand, b.lowBand);
    a.highBand = std::max(a.highBand, b.highBand);
    a.startFrame = std::min(a.startFrame, b.startFrame);
    a.endFrame = std::max(a.endFrame, b.endFrame);
    if (a.share != nullptr && b.share != nullptr) {
        for (int32_t f = std::max<int32_t>(firstFrame, b.startFrame); f <= b.endFrame; ++f) {
            for (uint32_t band = b.lowBand; band <= b.highBand && band < nb; ++band) {
                const size_t cell = static_cast<size_t>(f - firstFrame) * nb + band;
                // The shares are added because each was taken out of the levels separately; the
                // sum is the energy the merged event holds in that cell.
                a.share[cell] += b.share[cell];
            }
        }
    }
    RemoveRegion(list, j, count);
}

void DLRegionClassify(DLBlockState* worker, uint32_t nb, uint32_t k500, int32_t firstFrame, uint32_t unused,
                      DLSegRegion** list, uint32_t* count, DLSegRegion* carried, uint32_t carriedCount) {
    (void)unused;
    if (worker == nullptr || list == nullptr || count == nullptr) return;
    DLSegRegion* regions = *list;
    const int32_t blockFirst = static_cast<int32_t>(worker->firstFrame);
    const float width = DLCoarseBandWidth;
    const int32_t longest = SegFramesFor(0.5);

    if (regions != nullptr && *count > 0) {
        // 1. Widest first; equal widths keep their order.
        std::stable_sort(regions, regions + *count, [](const DLSegRegion& x, const DLSegRegion& y) {
            return (x.highBand - x.lowBand) > (y.highBand - y.lowBand);
        });

        // 2. Pair merging.
        for (uint32_t i = 0; i < *count; ++i) {
            uint32_t j = i + 1;
            while (j < *count) {
                if (ShouldMerge(worker, regions[i], regions[j], nb, firstFrame, blockFirst)) {
                    DLRegionMerge(worker, nb, firstFrame, regions, i, j, count, carried, carriedCount);
                    // The merged region has grown, so pairs refused earlier may fit now and the
                    // search starts again behind i. Each merge shortens the list, so this comes to
                    // an end.
                    j = i + 1;
                    continue;
                }
                ++j;
            }
        }

        // 3. Kinds of the regions that began in this block.
        const int32_t lowest64 = width > 0.0f ? SegNearest(3000.0f / width) : 0;
        for (uint32_t i = 0; i < *count; ++i) {
            DLSegRegion& r = regions[i];
            if (r.startFrame < firstFrame || r.kind != 0) continue;
            if (!SegModeA(worker)) {
                // On the default path every new region without a kind starts as broadband. Outside
                // both voice mode and the default path the kind stays 0.
                if (SegDefaultPath(worker)) r.kind = kKindBroadband;
            } else {
                const float span = (r.highBand - r.lowBand) * width;
                // A region reaching above 9000 Hz needs a span of only 1500 Hz, any other 3000 Hz:
                // one ending at 10000 Hz may start at 8500, one ending at 7000 must start at 4000
                // or lower.
                const float least = r.highBand * width > 9000.0f ? 1500.0f : 3000.0f;
                if (r.lowBand * width >= 1500.0f && r.highBand * width >= 6500.0f && span >= least &&
                    r.endFrame - r.startFrame <= longest) {
                    r.kind = kKindHighShort;
                }
            }
            if (r.kind != 0) SetCarriedKinds(carried, carriedCount, r.regionId, r.kind);
        }
        for (uint32_t i = 0; i < *count; ++i) {
            DLSegRegion& r = regions[i];
            // Raising the lower edge waits until the kinds are set, because the test above works
            // on the edge as grown and accepts anything from 1500 Hz. This loop also covers
            // kind-64 regions that were carried in.
            if (r.kind == kKindHighShort && r.lowBand < lowest64) r.lowBand = static_cast<uint16_t>(lowest64);
        }

        // 4. Mode path: consecutive regions of one kind and nearly the same bands are one event.
        if (!SegDefaultPath(worker)) {
            const int32_t slack = SegNearest(width / 1000.0f);
            for (uint32_t i = 0; i < *count; ++i) {
                uint32_t j = i + 1;
                while (j < *count) {
                    const DLSegRegion& a = regions[i];
                    const DLSegRegion& b = regions[j];
                    // The regions must follow each other without a gap, in either order, since the
                    // list is sorted by width and not by time.
                    const bool adjacent = a.endFrame + 1 == b.startFrame || b.endFrame + 1 == a.startFrame;
                    if (a.kind == b.kind && adjacent && std::abs(a.lowBand - b.lowBand) <= slack &&
                        std::abs(a.highBand - b.highBand) <= slack) {
                        DLRegionMerge(worker, nb, firstFrame, regions, i, j, count, carried, carriedCount);
                        j = i + 1;
                        continue;
                    }
                    ++j;
                }
            }
        }

        // 5. Voice mode: a long kind-64 region with little energy above 6000 Hz is no short event.
        if (SegModeA(worker)) {
            const int32_t longFrames = SegFramesFor(0.3);
            const int32_t from6000 = width > 0.0f ? SegNearest(6000.0f / width) : 0;
            for (uint32_t i = 0; i < *count; ++i) {
                DLSegRegion& r = regions[i];
                // Events that began in an earlier block keep their kind, and so do regions shorter
                // than 0.3 s.
                if (r.kind != kKindHighShort || r.startFrame < blockFirst || r.endFrame - r.startFrame < longFrames) continue;
                const int32_t first = std::max<int32_t>(firstFrame, r.startFrame);
                const int32_t frames = r.endFrame - first + 1;
                const double sum = ShareSum(r, nb, firstFrame, first, r.endFrame, std::max<int32_t>(r.lowBand, from6000),
                                            r.highBand);
                const double perFrame = frames > 0 ? sum / frames : 0.0;
                // The mean share per frame from 6000 Hz up decides: a sum of 8000 over 20 frames
                // is 400, so the region loses its kind, while 12000 gives 600 and it stays.
                if (perFrame < 500.0) r.kind = 0;
            }
        }
    }

    if (!SegDefaultPath(worker)) return;

    // 6. Default path: low hits, hit continuation, unlinked broadband regions, bursts.
    if (regions != nullptr) SegLinkLowHitRegions(worker, nb, k500, firstFrame, regions, *count);
    SegContinueLowHits(worker, firstFrame);
    for (uint32_t i = 0; regions != nullptr && i < *count;) {
        if (regions[i].kind == kKindBroadband) {
            // Regions still broadband after the linking step are dropped here. The index is not
            // advanced, because the next region has moved into this slot.
            RemoveRegion(regions, i, count);
            continue;
        }
        ++i;
    }
    const int32_t blockEnd = SegBlockEndFrame(worker);
    // The history frames ahead of the window are included, so no layer-0 region id is left in them
    // when the burst search runs.
    for (int32_t f = firstFrame - static_cast<int32_t>(DLHistoryFrames); f <= blockEnd; ++f) {
        uint32_t n = 0;
        DLBandRecord* records = DLBandRingFrame(worker, f, &n);
        for (uint32_t k = 0; k < n; ++k) records[k].regionId[0] = 0;
    }
    // The list and count go in by address, so the local regions pointer must not be relied on
    // after this call.
    SegFindBursts(worker, nb, firstFrame, list, count);
}
