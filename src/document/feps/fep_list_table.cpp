// The FepList table: the entry array's globals, the Fep id counter, reaching an entry by index and the
// list's invariants. Relies on document/feps/fep_cuts.h and document/tracks/track_table.h (the track count).
// Main thread. See document/feps/fep_list_table.h.
#include "document/feps/fep_list_table.h"

#include <algorithm>
#include <vector>

#include "document/tracks/track_table.h"

FepListEntry* FepListEntries = nullptr;
uint32_t FepListCount = 0;
int32_t CurrentFep = -1;
uint32_t NextFepId = 1;
char16_t FepListPath[kFepPathCapacity] = {};

uint32_t TakeNextFepId() {
    // The counter never hands out the two ids that mean "none", even after wrapping.
    while (NextFepId == 0 || NextFepId == kNoFepId) {
        ++NextFepId;
    }
    return NextFepId++;
}

int32_t FepListResolveIndex(int32_t index) {
    if (index == -1) {
        index = CurrentFep;
    }
    if (index < 0 || static_cast<uint32_t>(index) >= FepListCount || FepListEntries == nullptr) {
        return -1;
    }
    return index;
}

FepListEntry* FepListEntryAt(int32_t index) {
    int32_t resolved = FepListResolveIndex(index);
    return resolved < 0 ? nullptr : &FepListEntries[resolved];
}

FepCutEntry* FepListCutAt(int32_t index, int32_t cut) {
    FepListEntry* entry = FepListEntryAt(index);
    if (entry == nullptr || cut < 0 || cut >= entry->cutCount || entry->cuts == nullptr) {
        return nullptr;
    }
    return &entry->cuts[cut];
}

bool FepListIsValid() {
    if (FepListCount > 0 && FepListEntries == nullptr) return false;
    if (CurrentFep < -1 || CurrentFep >= static_cast<int64_t>(FepListCount)) return false;
    std::vector<uint32_t> ids;
    std::vector<int32_t> tracks;
    const auto owns = [&](uint32_t fepId, int32_t track) {
        ids.push_back(fepId);
        if (track >= 0) tracks.push_back(track);
        return fepId != 0 && fepId != kNoFepId && track >= -1 && track < static_cast<int64_t>(DLNumTracks);
    };
    for (uint32_t i = 0; i < FepListCount; ++i) {
        const FepListEntry& entry = FepListEntries[i];
        if (!owns(entry.fepId, entry.track)) return false;
        if ((entry.cuts == nullptr) != (entry.cutCount == 0) || entry.currentCut > entry.cutCount) return false;
        for (uint32_t cut = 0; cut < entry.cutCount; ++cut) {
            if (!owns(entry.cuts[cut].fepId, entry.cuts[cut].track)) return false;
        }
    }
    std::sort(ids.begin(), ids.end());
    std::sort(tracks.begin(), tracks.end());
    return std::adjacent_find(ids.begin(), ids.end()) == ids.end() &&
           std::adjacent_find(tracks.begin(), tracks.end()) == tracks.end();
}
