// Changed and marked flags of FepList entries and FepCuts. Relies on document/feps/fep_list_table.h,
// document/feps/fep_list_mutexes.h (the mark calls hold FepListMutex), document/feps/fep_name_kinds.h and
// document/panel_refresh.h. See document/feps/fep_list_marks.h.
#include "document/feps/fep_list_marks.h"

#include "document/feps/fep_list_mutexes.h"
#include "document/feps/fep_list_table.h"
#include "document/feps/fep_name_kinds.h"
#include "document/panel_refresh.h"

void FepListSetChanged(int32_t index, bool set, int32_t cut) {
    FepListEntry* entry = FepListEntryAt(index);
    if (entry == nullptr) {
        return;
    }
    // Cleared on every path, even when a cut is about to be set: marking cut 2 leaves the entry's
    // own bit off, cut 2 on and the other cuts as they were.
    entry->flags &= static_cast<uint16_t>(~kFepChanged);
    // An entry that is not loaded falls through to the loop below even with set true, so its cuts
    // end up unchanged instead of marked.
    if (set && entry->track != -1) {
        if (cut == -1) {
            entry->flags |= kFepChanged;
            return;
        }
        FepCutEntry* cutRecord = FepListCutAt(index, cut);
        if (cutRecord != nullptr) {
            cutRecord->flags |= kFepCutChanged;
        }
        return;
    }
    for (int32_t each = 0; entry->cuts != nullptr && each < entry->cutCount; ++each) {
        entry->cuts[each].flags &= static_cast<uint16_t>(~kFepCutChanged);
    }
}

void FepListMarkEntries(bool skipPalettes) {
    LockFepList();
    for (uint32_t index = 0; FepListEntries != nullptr && index < FepListCount; ++index) {
        if (skipPalettes && FepListIsBuiltInPalette(static_cast<int32_t>(index), nullptr, true)) {
            continue;
        }
        FepListEntries[index].flags |= kFepMarked;
    }
    // Released before the refresh is requested, so the lock covers only the loop over the entries.
    ReleaseMutex(&FepListMutex);
    RequestPanelRefresh();
}

void FepListClearMarks() {
    LockFepList();
    for (uint32_t index = 0; FepListEntries != nullptr && index < FepListCount; ++index) {
        // Takes the mark off built-in palettes too, whichever way FepListMarkEntries was called.
        FepListEntries[index].flags &= static_cast<uint16_t>(~kFepMarked);
    }
    ReleaseMutex(&FepListMutex);
    RequestPanelRefresh();
}
