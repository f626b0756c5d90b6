// Fepple FepCuts (see fepple_cuts.h).
// Main thread.
#include "render/fepple_cuts.h"

#include <cstdlib>
#include <cstring>

#include "document/fep_cuts.h"
#include "document/track_owner.h"
#include "document/track_table.h"
#include "storage/fep_list.h"
#include "storage/undo_store.h"

namespace {

bool IsFepple(const FepCutEntry& cut) { return (cut.flags & kFepCutKindMask) == kFepCutKindFepple; }

void FreeHistory(FepUndoHistory* history) {
    if (history == nullptr) return;
    for (FepUndoSlot& slot : history->slots) std::free(slot.selection);
    std::free(history);
}

}  // namespace

bool FepIsFeppleCut(int32_t track) {
    int32_t entry = -1;
    int32_t cut = -1;
    DLTrackOwner(&entry, &cut, track);
    if (entry < 0 || cut < 0) return false;
    const FepCutEntry* record = FepListCutAt(entry, cut);
    return record != nullptr && IsFepple(*record);
}

void FepDropFeppleCuts(int32_t track) {
    int32_t entryIndex = -1;
    DLTrackOwner(&entryIndex, nullptr, track);
    FepListEntry* entry = FepListEntryAt(entryIndex);
    if (entry == nullptr || entry->cuts == nullptr) return;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < entry->cutCount; ++i) {
        FepCutEntry& cut = entry->cuts[i];
        if (!IsFepple(cut)) {
            if (kept != i) std::memmove(&entry->cuts[kept], &cut, sizeof cut);
            ++kept;
            continue;
        }
        if (cut.track >= 0 && static_cast<uint32_t>(cut.track) < DLNumTracks) {
            DLRemoveTrack(static_cast<uint32_t>(cut.track), 0);
        }
        FreeHistory(cut.undo);
    }
    entry->cutCount = static_cast<uint8_t>(kept);
    if (entry->currentCut > kept) entry->currentCut = 0;
}
