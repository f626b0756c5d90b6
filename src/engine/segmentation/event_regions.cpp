// The region search of a block (see event_regions.h): strongest candidate or stronger carried region,
// growth, id and the keep-or-reuse decision, until nothing stands out, a new candidate takes nothing
// out of the levels, or the list is full.
// Worker thread; new ids are taken under the region-id mutex.
#include "engine/segmentation/event_regions.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/segmentation/region_growth.h"
#include "engine/segmentation/region_ids.h"
#include "engine/segmentation/region_scan.h"

namespace {

void ReleaseRegionArrays(DLSegRegion* region) {
    delete[] region->share;
    delete[] region->profile;
    delete[] region->endProfile;
    region->share = nullptr;
    region->profile = nullptr;
    region->endProfile = nullptr;
}

// The carried region with the greatest strength above 0 (the first on ties), or -1.
int32_t StrongestCarried(const DLSegRegion* carried, uint32_t carriedCount) {
    int32_t best = -1;
    for (uint32_t i = 0; i < carriedCount; ++i) {
        if (!(carried[i].strength > 0.0f)) continue;
        if (best < 0 || carried[i].strength > carried[best].strength) best = static_cast<int32_t>(i);
    }
    return best;
}

}  // namespace

DLSegRegion* DLRegionFindAll(DLBlockState* worker, DLCoarseBandLevel* levels, uint32_t nb, uint32_t* count,
                             int32_t firstFrame, int32_t lastFrame, DLSegRegion* carried, uint32_t carriedCount) {
    *count = 0;
    if (worker == nullptr || levels == nullptr || nb == 0 || lastFrame < firstFrame) return nullptr;
    DLSegRegion* list = new (std::nothrow) DLSegRegion[kMaxBlockRegions]();
    if (list == nullptr) return nullptr;
    const int32_t blockFirst = static_cast<int32_t>(worker->firstFrame);
    const size_t shareCells = static_cast<size_t>(lastFrame - firstFrame + 1) * nb;
    uint32_t found = 0;
    while (found < kMaxBlockRegions) {
        DLSegRegion* slot = &list[found];
        ReleaseRegionArrays(slot);
        *slot = DLSegRegion{};
        slot->profile = new (std::nothrow) float[nb]();
        if (slot->profile == nullptr) break;
        DLRegionFindStrongest(worker, levels, nb, slot, firstFrame, lastFrame);

        const int32_t chosen = carried == nullptr ? -1 : StrongestCarried(carried, carriedCount);
        const bool takesCarried = chosen >= 0 && carried[chosen].strength > slot->strength;
        if (takesCarried) {
            // The region of the previous block is still the strongest: it goes on here with its id.
            float* profile = slot->profile;
            DLSegRegion& entry = carried[chosen];
            *slot = entry;
            slot->share = nullptr;
            slot->profile = profile;
            slot->endProfile = nullptr;
            if (entry.endProfile != nullptr) std::memcpy(profile, entry.endProfile, sizeof(float) * nb);
            delete[] entry.endProfile;
            entry.endProfile = nullptr;
            slot->endFrame = static_cast<uint16_t>(std::min<int32_t>(slot->endFrame, blockFirst - 1));
        }
        if (!(slot->strength > 0.0f)) {
            ReleaseRegionArrays(slot);
            break;
        }
        slot->share = new (std::nothrow) float[shareCells]();
        if (slot->share == nullptr) {
            ReleaseRegionArrays(slot);
            break;
        }
        DLRegionGrow(worker, levels, nb, slot, firstFrame, lastFrame, carried, carriedCount);
        // A new candidate that took nothing out of the levels leaves them as they were, so the next
        // search would find it again: the search ends here (after keeping it when it overlaps).
        const bool tookShare = std::any_of(slot->share, slot->share + shareCells, [](float x) { return x > 0.0f; });
        const bool searchEnds = !takesCarried && !tookShare;
        if (slot->regionId != 0) {
            if (chosen >= 0) {
                delete[] carried[chosen].endProfile;
                carried[chosen] = DLSegRegion{};
            }
        } else {
            slot->regionId = DLRegionNewId();
        }
        delete[] slot->profile;
        slot->profile = nullptr;
        if (slot->startFrame < worker->endFrame && slot->endFrame >= blockFirst) {
            ++found;
            if (searchEnds) break;
            continue;
        }
        ReleaseRegionArrays(slot);
        *slot = DLSegRegion{};
        if (searchEnds) break;
    }
    if (found == 0) {
        delete[] list;
        return nullptr;
    }
    *count = found;
    return list;
}

void DLRegionListFree(DLSegRegion** list, uint32_t* count) {
    if (list == nullptr) return;
    if (*list != nullptr) {
        const uint32_t n = count == nullptr ? 0 : *count;
        for (uint32_t i = 0; i < n; ++i) {
            // End profiles are not freed here: the carry-over has handed them to the next block's
            // copies or released them already.
            delete[] (*list)[i].share;
            delete[] (*list)[i].profile;
        }
        delete[] *list;
    }
    *list = nullptr;
    if (count != nullptr) *count = 0;
}
