// The untouched copy beside a Fep's project file (see untouched_copy.h). Main thread.
#include "storage/untouched_copy.h"

#include <cstddef>

#include "document/feps/fep_list_table.h"
#include "platform/file_operations.h"
#include "platform/wide_format.h"
#include "platform/wide_string.h"

namespace {

// Sets path to "%s<suffix>" of base; false when it does not fit.
bool AppendSuffix(char16_t* path, const char16_t* base, const char16_t* suffix) {
    // One unit is left for the terminating zero: a joined length equal to kFepPathCapacity is
    // already refused, and path then keeps its old text.
    if (WideLength(base) + WideLength(suffix) >= static_cast<size_t>(kFepPathCapacity)) return false;
    fb_swprintf(path, kFepPathCapacity, u"%s%s", base, suffix);
    return true;
}

}  // namespace

// Call this before ReplaceWithUntouchedCopy, which copies from the uneditedPath that is found and
// stored here.
bool CurrentFepHasUneditedCopy() {
    FepListEntry* entry = FepListEntryAt(CurrentFep);
    if (entry == nullptr || entry->currentCut != 0) return false;
    if (entry->uneditedPath[0] != 0 && FileExists(entry->uneditedPath)) return true;
    if (entry->documentPath[0] != 0 && AppendSuffix(entry->uneditedPath, entry->documentPath, u".unedited") &&
        FileExists(entry->uneditedPath)) {
        return true;
    }
    // Clearing the path keeps the entry from naming a file that is not there; the next call builds
    // it afresh from documentPath.
    entry->uneditedPath[0] = 0;
    return false;
}

bool ReplaceWithUntouchedCopy(const FepListEntry& entry) {
    char16_t temporary[kFepPathCapacity] = {};
    if (!AppendSuffix(temporary, entry.documentPath, u".tmp")) return false;
    // The project file is touched only by the rename, after the whole copy has succeeded. Both
    // calls report failure with a non-null result.
    if (CopyFile(entry.uneditedPath, temporary) != nullptr || RenameFile(temporary, entry.documentPath) != nullptr) {
        if (FileExists(temporary)) DeleteFileChecked(temporary);
        return false;
    }
    return true;
}
