// The Fepper's run-time fields of a FepList entry (see fepper_entry_fields.h).
#include "engine/fepper/fepper_entry_fields.h"

#include <cstring>

#include "document/fep_list_table.h"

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
