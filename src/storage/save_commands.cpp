// The naming and save commands of the FepList (see save_commands.h).
// Main thread.
#include "storage/save_commands.h"

#include "platform/collation.h"
#include "platform/wide_string.h"
#include "storage/fep_list.h"

int32_t FepListSetEntryPath(const char16_t* path, int32_t index) {
    const int32_t resolved = FepListResolveIndex(index);
    if (resolved < 0 || path == nullptr) return 0;
    for (uint32_t i = 0; i < FepListCount; ++i) {
        if (static_cast<int32_t>(i) == resolved) continue;
        const FepListEntry& other = FepListEntries[i];
        if (other.track >= 0 && _wcsicoll(other.documentPath, path) == 0) return 0;
    }
    WideCopy(FepListEntries[resolved].documentPath, kFepPathCapacity, path);
    return 1;
}
