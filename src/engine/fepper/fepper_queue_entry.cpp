// The Fepper queue in memory (see fepper_queue_entry.h). Main thread of each process.
#include "engine/fepper/fepper_queue_entry.h"

#include <cstdlib>
#include <cstring>

FepperQueueEntry* FepperQueueEntries = nullptr;
uint32_t FepperQueueCount = 0;

bool FepperQueueResize() {
    if (FepperQueueCount == 0) {
        std::free(FepperQueueEntries);
        FepperQueueEntries = nullptr;
        return true;
    }
    void* block = std::realloc(FepperQueueEntries, sizeof(FepperQueueEntry) * FepperQueueCount);
    if (block == nullptr) return false;
    FepperQueueEntries = static_cast<FepperQueueEntry*>(block);
    return true;
}

void FepperQueueEntryInit(FepperQueueEntry* entry) {
    std::memset(static_cast<void*>(entry), 0, sizeof(FepperQueueEntry));
    entry->state = kFepperJobQueued;
    entry->startTime = -1.0f;
    entry->endTime = -1.0f;
}

void FepperQueueRemoveAt(uint32_t index) {
    if (index >= FepperQueueCount || FepperQueueEntries == nullptr) return;
    const uint32_t later = FepperQueueCount - index - 1;
    if (later > 0) {
        std::memmove(static_cast<void*>(&FepperQueueEntries[index]), &FepperQueueEntries[index + 1],
                     sizeof(FepperQueueEntry) * later);
    }
    --FepperQueueCount;
    // A refused shrink keeps the larger block, which still holds every counted entry.
    FepperQueueResize();
}
