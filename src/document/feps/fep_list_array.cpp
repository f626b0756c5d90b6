// The FepList's entry array as memory (see fep_list_array.h). Main thread.
#include "document/feps/fep_list_array.h"

#include <cstdlib>
#include <cstring>

#include "document/feps/fep_cuts.h"
#include "document/feps/fep_list_table.h"
#include "document/feps/fep_undo_history.h"
#include "document/feps/fep_value_slots.h"

namespace {

// Records the entry array holds. FepListCount may be raised by a caller before FepListReallocate; this
// is what the array really has, so a failed resize can put the count back.
uint32_t allocatedEntries = 0;

// Frees a history block and the selection arrays its slots own.
void FreeUndoHistory(FepUndoHistory* history) {
    if (history == nullptr) {
        return;
    }
    for (FepUndoSlot& slot : history->slots) {
        free(slot.selection);
    }
    free(history);
}

void FreeEntryContents(FepListEntry* entry) {
    for (uint32_t cut = 0; entry->cuts != nullptr && cut < entry->cutCount; ++cut) {
        FreeUndoHistory(entry->cuts[cut].undo);
    }
    free(entry->cuts);
    entry->cuts = nullptr;
    entry->cutCount = 0;
    FreeUndoHistory(entry->undo);
    entry->undo = nullptr;
}

}  // namespace

bool FepListReallocate() {
    void* grown = realloc(FepListEntries, sizeof(FepListEntry) * FepListCount);
    if (grown == nullptr) {
        // The caller raised the count before asking; the array still holds only the old records.
        FepListCount = allocatedEntries;
        return false;
    }
    FepListEntries = static_cast<FepListEntry*>(grown);
    if (FepListCount > allocatedEntries) {
        // New records start cleared, so a list reset before they are initialised frees nothing wild.
        memset(static_cast<void*>(&FepListEntries[allocatedEntries]), 0,
               sizeof(FepListEntry) * (FepListCount - allocatedEntries));
    }
    allocatedEntries = FepListCount;
    return true;
}

void FepListFreeEntries() {
    // Only the counted records: a caller that removed an entry may have moved the last one down
    // without shrinking the array yet, leaving a stale copy past the count.
    uint32_t counted = FepListCount < allocatedEntries ? FepListCount : allocatedEntries;
    for (uint32_t index = 0; FepListEntries != nullptr && index < counted; ++index) {
        FreeEntryContents(&FepListEntries[index]);
    }
    free(FepListEntries);
    FepListEntries = nullptr;
    allocatedEntries = 0;
    FepListCount = 0;
    CurrentFep = -1;
}

bool FepListEntryInit(uint32_t index) {
    if (index >= FepListCount || FepListEntries == nullptr) {
        return false;
    }
    FepListEntry* entry = &FepListEntries[index];
    memset(static_cast<void*>(entry), 0, sizeof(FepListEntry));
    entry->track = -1;
    entry->fepperState = kFepperStateFinished;
    entry->fepId = TakeNextFepId();
    entry->selStart = -1.0f;
    entry->selEnd = -1.0f;
    entry->viewScale = 4.0f;
    memcpy(entry->values, DefaultFepValueSlots, sizeof(entry->values));
    entry->scriptMark = -1;
    entry->storedFlag = 1;
    // Every entry has a history, built-in palettes included; only their FepCuts go without.
    entry->undo = static_cast<FepUndoHistory*>(calloc(1, sizeof(FepUndoHistory)));
    return entry->undo != nullptr;
}
