// Removing a Fep's jobs from the Fepper queue (see fepper_queue_removal.h). Main thread.
#include "engine/fepper/fepper_queue_removal.h"

#include "document/document_changes.h"
#include "document/feps/fep_list_table.h"
#include "engine/fepper/fepper_fep_paths.h"
#include "engine/fepper/fepper_options.h"
#include "engine/fepper/fepper_queue_entry.h"
#include "engine/fepper/fepper_queue_file.h"
#include "platform/locked_file.h"
#include "platform/wide_string.h"

namespace {

// Removes the first queue entry that writes path; true when one went.
bool RemoveJobWriting(const char16_t* path) {
    for (uint32_t i = 0; i < FepperQueueCount; ++i) {
        if (WideCompare(FepperQueueEntries[i].fepPath, path) != 0) continue;
        FepperQueueRemoveAt(i);
        return true;
    }
    return false;
}

}  // namespace

bool FepperQueueRemoveFep(int32_t fepIndex) {
    const FepListEntry* entry = FepListEntryAt(fepIndex);
    if (entry == nullptr) return false;
    if (entry->fepperState == kFepperStateFinished || entry->fepperState == kFepperStateFinishedToo) return false;
    // The application cancels the running separation the entry's option word says it has.
    if ((entry->fepperBits & kFepperSeparationRunning) != 0) {
        AnnounceDocumentChange({DocumentChange::FepSeparationDropped, -1, static_cast<int32_t>(entry->fepId)});
    }
    FILE* file = nullptr;
    if (!FepperQueueLoad(&file)) return false;
    bool removed = false;
    char16_t path[kFepperFilePathUnits];
    for (int32_t cut = -1; cut < static_cast<int32_t>(entry->cutCount); ++cut) {
        if (!FepperFepFilePath(fepIndex, cut, path)) continue;
        removed = RemoveJobWriting(path) || removed;
    }
    if (removed) {
        FepperQueueSave(file);
    } else {
        CloseLockedFile(file);
    }
    return true;
}
