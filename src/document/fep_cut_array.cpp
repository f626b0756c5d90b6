// FepCut arrays (see fep_cut_array.h). Main thread, under FepListMutex.
#include "document/fep_cut_array.h"

#include <cstdlib>
#include <cstring>

#include "platform/message_box.h"
#include "document/fep_cuts.h"
#include "document/track_owner.h"
#include "document/track_table.h"
#include "platform/wide_string.h"
#include "storage/fep_list.h"

// Sizes a Fep's cut array and hands cut tracks that no document owns to the cuts still lacking a
// track. The rebuild walks the track table once and calls the resize only when no such cut is
// left. The resize leaves cutCount alone, so the rebuild raises it after filling the new record.
bool FepCutArrayResize(int32_t entryIndex, int32_t count) {
    FepListEntry* entry = FepListEntryAt(entryIndex);
    if (entry == nullptr || count < 0 || count > kMaxFepCuts) return false;
    if (count == 0) {
        std::free(entry->cuts);
        entry->cuts = nullptr;
        return true;
    }
    // The result goes to a separate pointer because a failed realloc keeps the old block, which
    // entry->cuts must still name.
    void* grown = std::realloc(entry->cuts, sizeof(FepCutEntry) * static_cast<size_t>(count));
    if (grown == nullptr) return false;
    entry->cuts = static_cast<FepCutEntry*>(grown);
    // With cutCount 3 and count 5, records 3 and 4 are zeroed, as realloc leaves added memory
    // undefined.
    if (count > entry->cutCount) {
        std::memset(static_cast<void*>(&entry->cuts[entry->cutCount]), 0,
                    sizeof(FepCutEntry) * static_cast<size_t>(count - entry->cutCount));
    }
    return true;
}

void FepCutRebuildFromTracks(int32_t entryIndex) {
    const int32_t index = FepListResolveIndex(entryIndex);
    if (index < 0 || FepListEntries[index].track < 0) return;
    const int32_t own = FepListEntries[index].track;
    int32_t nextCut = 0;
    for (uint32_t track = 0; track < DLNumTracks; ++track) {
        const DLTrack& record = DLTracks[track];
        if (static_cast<int32_t>(track) == own || (record.flags & kTrackSlotInUse) == 0) continue;
        if (record.audioTrack != own) continue;
        int32_t ownerEntry = -1;
        DLTrackOwner(&ownerEntry, nullptr, static_cast<int32_t>(track));
        if (ownerEntry >= 0) continue;
        // nextCut never moves back: with cut tracks 4, -1, -1 and ownerless tracks 7, 9, 12, cuts
        // 1 and 2 take 7 and 9, and 12 goes to a new cut 3.
        FepListEntry& entry = FepListEntries[index];
        while (nextCut < entry.cutCount && entry.cuts[nextCut].track >= 0) ++nextCut;
        if (nextCut >= entry.cutCount) {
            if (entry.cutCount >= kMaxFepCuts || !FepCutArrayResize(index, entry.cutCount + 1)) {
                ShowMessage(0, u"There is a problem allocating memory for the FepCut and it cannot be added.", 0);
                return;
            }
            FepCutEntryInit(&entry.cuts[entry.cutCount], index);
            WideCopy(entry.cuts[entry.cutCount].name, kFepCutNameCapacity, record.name);
            ++entry.cutCount;
        }
        entry.cuts[nextCut].track = static_cast<int32_t>(track);
    }
}
