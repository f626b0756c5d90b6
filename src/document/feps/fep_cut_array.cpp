// FepCut arrays (see fep_cut_array.h). Main thread, under FepListMutex.
#include "document/feps/fep_cut_array.h"

#include <cstdlib>
#include <cstring>

#include "platform/message_box.h"
#include "document/feps/fep_cut_hooks.h"
#include "document/feps/fep_cuts.h"
#include "document/tracks/track_table.h"
#include "platform/wide_string.h"
#include "document/feps/fep_list_table.h"

// Keeps an entry's cuts array in step with the cut tracks in the track table.
// FepCutRebuildFromTracks counts the tracks owned by the entry's track, then either rewrites the
// track indexes of the existing records or remakes the records and has the document loaded again.
// The resize reads cutCount as the old size to find which records are new and need clearing, so
// callers that grow the array raise cutCount only after it.
bool FepCutArrayResize(int32_t entryIndex, int32_t count) {
    FepListEntry* entry = FepListEntryAt(entryIndex);
    if (entry == nullptr || count < 0 || count > kMaxFepCuts) return false;
    if (count == 0) {
        std::free(entry->cuts);
        entry->cuts = nullptr;
        return true;
    }
    void* grown = std::realloc(entry->cuts, sizeof(FepCutEntry) * static_cast<size_t>(count));
    if (grown == nullptr) return false;
    entry->cuts = static_cast<FepCutEntry*>(grown);
    if (count > entry->cutCount) {
        // With cutCount 2 and count 5, records 2 to 4 are cleared.
        std::memset(static_cast<void*>(&entry->cuts[entry->cutCount]), 0,
                    sizeof(FepCutEntry) * static_cast<size_t>(count - entry->cutCount));
    }
    return true;
}

namespace {

// Whether the track is a cut track of the document on track own: in use, not own, owned by own.
bool IsCutTrackOf(uint32_t track, int32_t own) {
    const DLTrack& record = DLTracks[track];
    return static_cast<int32_t>(track) != own && (record.flags & kTrackSlotInUse) != 0 && record.audioTrack == own;
}

}  // namespace

void FepCutRebuildFromTracks(int32_t entryIndex) {
    const int32_t index = FepListResolveIndex(entryIndex);
    if (index < 0 || FepListEntries[index].track < 0) return;
    FepListEntry& entry = FepListEntries[index];
    const int32_t own = entry.track;
    int32_t count = 0;
    for (uint32_t track = 0; track < DLNumTracks; ++track) count += IsCutTrackOf(track, own) ? 1 : 0;
    if (count == entry.cutCount) {
        int32_t k = 0;
        for (uint32_t track = 0; track < DLNumTracks; ++track) {
            // Names, tags and ids stay as they are. With cut tracks 3 and 5, cut 0 gets track 3
            // and cut 1 gets track 5.
            if (IsCutTrackOf(track, own)) entry.cuts[k++].track = static_cast<int32_t>(track);
        }
        return;
    }
    if (!FepCutArrayResize(index, count)) {
        ShowMessage(0, u"There is a problem allocating memory for the FepCut and it cannot be added.", 0);
        // A refused resize leaves the old array in place; freeing it keeps the array and the zero
        // count in agreement.
        FepCutArrayResize(index, 0);
        entry.cutCount = 0;
    } else {
        entry.cutCount = static_cast<uint8_t>(count);
        int32_t k = 0;
        for (uint32_t track = 0; track < DLNumTracks; ++track) {
            if (!IsCutTrackOf(track, own)) continue;
            // The init clears the whole record and sets its track to -1, so track and name must
            // follow it.
            FepCutEntryInit(&entry.cuts[k], index);
            entry.cuts[k].track = static_cast<int32_t>(track);
            WideCopy(entry.cuts[k].name, kFepCutNameCapacity, DLTracks[track].name);
            ++k;
        }
    }
    FepCutServiceLoadEntryDocument(index);
}
