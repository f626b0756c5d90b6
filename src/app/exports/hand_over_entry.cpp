// The hand-over fields of a FepList entry (see hand_over_entry.h). Main thread.
#include "app/exports/hand_over_entry.h"

#include "document/feps/fep_name_kinds.h"
#include "document/feps/fep_list_table.h"

// Fills a view of the listed entry rather than a copy of its texts: writing through dawName or
// dawBundleId changes the FepList. When it returns false, *entry is untouched.
bool HandOverEntryOf(int32_t fep, HandOverEntry* entry) {
    if (fep < 0) return false;
    FepListEntry* listed = FepListEntryAt(fep);
    if (listed == nullptr) return false;
    entry->name = listed->name;
    // The tags are tested in this order and the first match wins; a name with none of them gives
    // None.
    entry->origin = OriginTagProTools(fep)  ? HandOverOrigin::ProTools
                    : OriginTagFepLink(fep) ? HandOverOrigin::FepLink
                    : OriginTagTraktor(fep) ? HandOverOrigin::Traktor
                                            : HandOverOrigin::None;
    entry->sourcePath = listed->sourcePath;
    entry->track = listed->track;
    entry->dawName = listed->dawName;
    // The capacity goes with the pointer so that writers such as FeplinkLogRead can limit their
    // text.
    entry->dawNameUnits = kFepDawNameCapacity;
    entry->dawBundleId = listed->dawBundleId;
    entry->dawBundleIdUnits = kFepDawBundleIdCapacity;
    entry->sampleRate = listed->sourceSampleRate;
    entry->channels = listed->sourceChannels;
    entry->bitsPerSample = listed->sourceBitsPerSample;
    return true;
}
