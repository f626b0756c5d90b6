// The Fepple kind test of a FepCut and of a track's owner, and keeping a Fepple. Relies on
// document/feps/fep_list_table.h, document/tracks/track_owner.h and the FepList save of document/feps/fep_cut_hooks.h. See
// document/feps/fepple_kind.h.
#include "document/feps/fepple_kind.h"

#include <cstring>

#include "document/feps/fep_cut_hooks.h"
#include "document/feps/fep_cuts.h"
#include "document/feps/fep_list_table.h"
#include "document/tracks/track_modified.h"
#include "document/tracks/track_owner.h"

namespace {

// Units a kept Fepple's name keeps at most.
constexpr uint32_t kKeptNameLength = 123;

}  // namespace

bool FepCutIsFepple(int32_t fep, int32_t cut) {
    if (fep < 0 || cut < 0) return false;
    const FepCutEntry* record = FepListCutAt(fep, cut);
    return record != nullptr && (record->flags & kFepCutKindMask) == kFepCutKindFepple;
}

bool FepIsFeppleCut(int32_t track) {
    int32_t entry = -1;
    int32_t cut = -1;
    DLTrackOwner(&entry, &cut, track);
    return FepCutIsFepple(entry, cut);
}

void DLKeepFepple(int32_t fep, int32_t cut) {
    FepCutEntry* record = fep >= 0 && cut >= 0 ? FepListCutAt(fep, cut) : nullptr;
    if (record == nullptr || (record->flags & 56) != kFepCutKindFepple) return;
    char16_t name[kFepCutNameCapacity];
    std::memcpy(name, record->name, sizeof name);
    name[kKeptNameLength] = 0;
    FepCutAssignName(fep, cut, name, 0);
    record->flags = static_cast<uint16_t>(record->flags | kFepCutFeppleKept);
    FepCutServiceSaveFepList();
    const FepListEntry* entry = FepListEntryAt(fep);
    if (entry != nullptr) DLTrackSetModified(entry->track, 1);
}
