// Whether the current Fep's source video exists (see fep_source_file.h). Main thread.
#include "storage/fep_source_file.h"

#include "document/feps/fep_list_paths.h"
#include "document/tracks/track_owner.h"
#include "document/tracks/track_table.h"
#include "platform/file_operations.h"
#include "storage/fep_list.h"

bool FepSourceFileExists() {
    if (DLTrackRecord(-1) == nullptr) return false;
    int32_t fep = -1;
    int32_t cut = -1;
    DLTrackOwner(&fep, &cut, -1);
    const FepListEntry* entry = FepListEntryAt(fep);
    // FepListEntryAt takes -1 as the current entry, so a track without an owner would still get an
    // entry here; testing fep < 0 separately keeps it from being answered with the current Fep's
    // file.
    if (fep < 0 || cut >= 0 || entry == nullptr || entry->sourceCopyName[0] == 0) return false;
    const char16_t* path = FepListSourcePath(entry->fepId);
    return path != nullptr && path[0] != 0 && FileExists(path) == 1;
}
