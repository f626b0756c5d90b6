// The Fepper's run-time fields of a FepList entry, kept in the entry's 16 bytes of fepperWords (never
// stored in the FepList file): the fepping time estimate, and the FepScript that waits for the Fep with
// its handler and the mark that the handler is due. The separation option word is the entry's
// fepperBits, its stored duration the entry's duration, and the path of a video source the entry's
// sourceCopyName (a full path while fepping, the bare name of the muted copy afterwards). Also the
// lookup of a listed Fep by its id that the stem steps share. Main thread, under the FepList mutex where the entry may change.
#pragma once

#include <cstdint>
#include <string>

struct FepListEntry;

// The layout of fepperWords.
struct FepperEntryRuntime {
    float estimateSeconds;  // the whole fep's estimated time; 0 until estimated
    uint32_t scriptId;      // the FepScript that asked for the fep; 0 none
    uint32_t handlerToken;  // the scripting side's token for that script's fep handler; 0 none
    uint16_t fepSetting;    // the FepScript's instrument id
    uint8_t handlerDue;     // 1: the Fep is finished and its handler is to run at the next idle tick
    uint8_t spare;
};
static_assert(sizeof(FepperEntryRuntime) == 16, "the Fepper fields fill the entry's 16 bytes exactly");

// The fields as they stand, and storing them back.
FepperEntryRuntime FepperEntryFields(const FepListEntry& entry);
void FepperSetEntryFields(FepListEntry& entry, const FepperEntryRuntime& fields);

// Whether a FepScript handler waits for the Fep.
bool FepperHandlerWaits(const FepListEntry& entry);

// What is left of entry fepIndex's stored estimate (estimateSeconds): 0 when it is finished (100 or 101), all of it
// before it started (state above 99), else (1 - state / 100) x estimate. 0 for a bad index.
float FepperRemainingTime(int32_t fepIndex);
// The FepList index of the listed Fep (not a FepCut) with the id; -1 when none.
int32_t FepperListedFepIndex(uint32_t fepId);

// The entry's name and its project file's path (fepper_fep_paths.h); both empty for an index that
// holds no entry, the path empty when the entry has none.
void FepperEntryNames(int32_t index, std::u16string* name, std::u16string* fepFile);
