// The timbre store's tables (see timbre_store.h). Main thread for every change.
#include "recognition/timbre_store.h"

#include <cstdlib>

#include "document/note_data.h"

TimbreGroup* TimbreGroupTable[kTimbreGroupCapacity] = {};
uint32_t TimbreGroupCount = 0;
TimbreDescription* TimbreDescriptionTable[kTimbreDescriptionCapacity] = {};
uint32_t TimbreDescriptionCount = 0;

void TimbreGroupFreeNote(TimbreGroup* group) {
    if (group == nullptr || group->sourceNote == nullptr) return;
    DLNoteDataDestroy(group->sourceNote);
    delete group->sourceNote;
    group->sourceNote = nullptr;
}

void TimbreStoreFreeAll() {
    // Every slot is visited, not only those below the counts: a reader that stopped early may have
    // made a record it did not count.
    for (TimbreGroup*& group : TimbreGroupTable) {
        if (group == nullptr) continue;
        TimbreGroupFreeNote(group);
        std::free(group);
        group = nullptr;
    }
    for (TimbreDescription*& description : TimbreDescriptionTable) {
        std::free(description);
        description = nullptr;
    }
    TimbreGroupCount = 0;
    TimbreDescriptionCount = 0;
}
