// The Fepper's run-time fields of a FepList entry (see fepper_entry_fields.h).
#include "engine/fepper/fepper_entry_fields.h"

#include <cstring>

#include "document/feps/fep_list_queries.h"
#include "document/feps/fep_list_table.h"
#include "engine/fepper/fepper_fep_paths.h"

// Reads and writes the run-time fields that a FepList entry carries as raw bytes, and answers
// questions built on them and on the list, such as the time left or the index of an id. The getter
// hands out a copy, so a change means reading the fields, editing them and storing them back. The
// equal sizes checked here keep both memcpy calls inside their source and target.
static_assert(sizeof(FepListEntry::fepperWords) == sizeof(FepperEntryRuntime),
              "the entry's Fepper bytes hold the run-time fields");

FepperEntryRuntime FepperEntryFields(const FepListEntry& entry) {
    FepperEntryRuntime fields;
    std::memcpy(&fields, entry.fepperWords, sizeof(fields));
    return fields;
}

void FepperSetEntryFields(FepListEntry& entry, const FepperEntryRuntime& fields) {
    std::memcpy(entry.fepperWords, &fields, sizeof(fields));
}

bool FepperHandlerWaits(const FepListEntry& entry) { return FepperEntryFields(entry).handlerToken != 0; }

float FepperRemainingTime(int32_t fepIndex) {
    const FepListEntry* entry = FepListEntryAt(fepIndex);
    if (entry == nullptr) return 0.0f;
    const uint8_t state = entry->fepperState;
    if (state == kFepperStateFinished || state == kFepperStateFinishedToo) return 0.0f;
    const float estimate = FepperEntryFields(*entry).estimateSeconds;
    // The finished states also lie above 99, so they must be ruled out first or a finished Fep
    // would report its whole estimate.
    if (state > 99) return estimate;
    // State 25 with an estimate of 200 s leaves 0.75 x 200 = 150 s.
    return (1.0f - static_cast<float>(state) / 100.0f) * estimate;
}

int32_t FepperListedFepIndex(uint32_t fepId) {
    int32_t index = -1;
    int32_t cut = -1;
    FepListFindById(fepId, &index, &cut);
    // A cut index of 0 or more means the id belongs to a FepCut, which counts as not found.
    if (index < 0 || cut >= 0 || static_cast<uint32_t>(index) >= FepListCount) return -1;
    return index;
}

void FepperEntryNames(int32_t index, std::u16string* name, std::u16string* fepFile) {
    const FepListEntry* entry = FepListEntryAt(index);
    char16_t path[kFepperFilePathUnits] = {};
    *name = entry != nullptr ? entry->name : u"";
    *fepFile = entry != nullptr && FepperFepFilePath(index, -1, path) ? path : u"";
}
