// Revealing Feps and the FepList in the file manager (see fep_reveal.h). Main thread.
#include "storage/fep_reveal.h"

#include <filesystem>
#include <system_error>

#include "platform/folders.h"
#include "platform/shell_operations.h"
#include "platform/system_string.h"
#include "storage/fep_list.h"

namespace {

// The error_code overload of exists reports a failed query as false instead of throwing, so a path
// that cannot be examined counts as absent and the callers fall back to a folder. A directory at
// the path also counts as existing.
bool FileExists(const char16_t* path) {
    if (path == nullptr || path[0] == 0) return false;
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(WideToUtf8(path)), error);
}

}  // namespace

void ShowFepInFinder(int32_t entry) {
    const FepListEntry* fep = FepListEntryAt(entry);
    if (fep == nullptr) return;
    if (FileExists(fep->documentPath)) {
        RevealInFinder(fep->documentPath);
        return;
    }
    char16_t folder[kFepPathCapacity];
    GetFepsPath(folder, nullptr);
    RevealInFinder(folder);
}

void ShowFepListInFinder() {
    // While FepListPath is empty this test fails too, so the folder is revealed instead.
    if (FileExists(FepListPath)) {
        RevealInFinder(FepListPath);
        return;
    }
    char16_t folder[kFepPathCapacity];
    GetFepListsPath(folder, nullptr);
    RevealInFinder(folder);
}
