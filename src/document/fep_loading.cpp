// Making a Fep current, unloading it, and making room for one (see fep_loading.h). Main thread.
#include "document/fep_loading.h"

#include "document/edit_lock.h"
#include "document/previous_fep.h"
#include "document/selection.h"
#include "document/track_table.h"
#include "platform/clocks.h"
#include "storage/fep_list.h"
#include "storage/fep_list_selection.h"

namespace {

// Removes a document's track, leaving its slot counted and free.
void RemoveDocumentTrack(int32_t* track) {
    if (*track < 0) return;
    if (*track == DLCurrentTrack) {
        DLCurrentTrack = -1;
        CurrentNoteIndex = -1;
        SecondNoteIndex = -1;
    }
    if (static_cast<uint32_t>(*track) < DLNumTracks) DLRemoveTrack(static_cast<uint32_t>(*track), 0);
    *track = -1;
}

}  // namespace

void FepActivate(int32_t fep, int32_t cutNumber, int32_t /*keepSelection*/) {
    // Tested unsigned, so -1 and every other negative index is refused.
    if (static_cast<uint32_t>(fep) >= FepListCount || FepListEntries == nullptr) return;
    FepListEntry& entry = FepListEntries[fep];
    const int32_t cut = cutNumber < 0 ? entry.currentCut : cutNumber;
    if (cut > entry.cutCount) return;
    // A Fep still being separated cannot be opened.
    if (entry.fepperState != kFepperStateFinished) return;
    const int32_t track = cut == 0 ? entry.track : entry.cuts[cut - 1].track;
    if (track < 0) return;
    EditLockGuard lock;
    const bool another = fep != CurrentFep || static_cast<uint32_t>(CurrentFep) >= FepListCount ||
                         cut != FepListEntries[CurrentFep].currentCut;
    if (another) {
        const bool inRange = static_cast<uint32_t>(CurrentFep) < FepListCount;
        PreviousFep = CurrentFep;
        PreviousFepCut = inRange ? FepListEntries[CurrentFep].currentCut : 0;
    }
    CurrentFep = fep;
    entry.currentCut = static_cast<uint8_t>(cut);
    entry.loadTime = GetTime100ths();
    DLCurrentTrack = track;
    CurrentNoteIndex = -1;
    SecondNoteIndex = -1;
}

void FepSwitchToPrevious() {
    if (PreviousFep >= 0) FepActivate(PreviousFep, PreviousFepCut, 0);
}

bool HasPreviousFep() {
    return PreviousFep >= 0 && static_cast<uint32_t>(PreviousFep) < FepListCount;
}

int32_t CurrentFepIndex() {
    return CurrentFep;
}

int32_t FepUnload(int32_t fep, int32_t noQuestion, int32_t /*allowCancel*/) {
    const int32_t index = FepListResolveIndex(fep);
    if (index < 0 || FepListEntries[index].track < 0) return 0;
    FepListEntry& entry = FepListEntries[index];
    RemoveDocumentTrack(&entry.track);
    entry.flags &= static_cast<uint16_t>(~kFepShowCuts);
    FepListInvalidateReferences(index, -1, noQuestion != 0);
    for (int32_t cut = 0; entry.cuts != nullptr && cut < entry.cutCount; ++cut) {
        RemoveDocumentTrack(&entry.cuts[cut].track);
    }
    return 1;
}

bool FepListMakeTrackRoom(bool* unloaded, int32_t /*entryIndex*/) {
    if (unloaded != nullptr) *unloaded = false;
    if (DLNumTracks < kMaxTracks) return true;
    for (uint32_t track = 0; track < DLNumTracks; ++track) {
        if ((DLTracks[track].flags & kTrackSlotInUse) == 0) return true;
    }
    return false;
}
