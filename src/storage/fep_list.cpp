// The FepList table: the entry array, the list globals, the Fep id counter, and resetting, resizing
// and initialising entries. Relies on document/fep_cuts.h, storage/status_file.h (default value
// slots), storage/undo_store.h (the history block each entry owns), storage/fep_list_locks.h
// (FepListReset takes the documents lock) and document/selection.h (the editor's note indexes).
// Main thread. See storage/fep_list.h.
#include "storage/fep_list.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "document/previous_fep.h"
#include "document/selection.h"
#include "document/track_table.h"
#include "storage/fep_list_locks.h"
#include "storage/undo_store.h"

FepListEntry* FepListEntries = nullptr;
uint32_t FepListCount = 0;
int32_t CurrentFep = -1;
uint32_t NextFepId = 1;
char16_t FepListPath[kFepPathCapacity] = {};

namespace {

// Records the entry array holds. FepListCount may be raised by a caller before FepListResize; this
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

void FepListReset() {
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

    LockDocuments(kWaitForever);
    DLCurrentTrack = -1;
    CurrentNoteIndex = -1;
    SecondNoteIndex = -1;
    UnlockDocuments();
    PreviousFep = -1;
    PreviousFepCut = -1;
    assert(FepListIsValid());
}

bool FepListResize() {
    if (FepListCount == 0) {
        FepListReset();
        return true;
    }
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
