// Paths of FepList entries' files and showing them in the file manager. Names and source copy names
// may come from a FepList file written anywhere, so they are used only as single file names: a '/'
// in a Fep's name becomes '_', and only the last component of a source copy name is joined to a
// folder. Relies on document/feps/fep_list_table.h, document/feps/fep_list_queries.h, document/feps/fep_naming.h and the
// platform folders, path strings and shell operations. Main thread. See document/feps/fep_list_paths.h.
#include "document/feps/fep_list_paths.h"

#include "document/feps/fep_list_queries.h"
#include "document/feps/fep_list_table.h"
#include "document/feps/fep_naming.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/path_strings.h"
#include "platform/shell_operations.h"
#include "platform/wide_string.h"

namespace {

char16_t filePathBuffer[kFepPathCapacity];
char16_t sourcePathBuffer[kFepPathCapacity];

// The entry of a Fep's or FepCut's id, or null.
FepListEntry* EntryOfId(uint32_t id) {
    int32_t entry = -1;
    FepListFindById(id, &entry, nullptr);
    return entry < 0 ? nullptr : &FepListEntries[entry];
}

// The name as one file name: each '/' becomes '_' so the name cannot reach another folder.
void CopyAsFileName(char16_t* target, size_t capacity, const char16_t* name) {
    WideCopy(target, capacity, name);
    for (char16_t* at = target; *at != 0; ++at) {
        if (*at == u'/') {
            *at = u'_';
        }
    }
}

// The Feps folder joined with the entry's name and ".fep".
void DefaultDocumentPath(const FepListEntry& entry, char16_t* out) {
    char16_t name[kFepNameCapacity];
    CopyAsFileName(name, kFepNameCapacity, entry.name);
    GetFepsPath(out, name);
    WideAppend(out, kFepPathCapacity, u".fep");
}

}  // namespace

const char16_t* FepFilePathById(uint32_t id) {
    const FepListEntry* entry = EntryOfId(id);
    if (entry == nullptr) {
        return nullptr;
    }
    if (entry->documentPath[0] == u'/') {
        return entry->documentPath;
    }
    DefaultDocumentPath(*entry, filePathBuffer);
    return filePathBuffer;
}

bool FepDocumentFileExists(int32_t index) {
    const FepListEntry* entry = FepListEntryAt(index);
    if (entry == nullptr) return false;
    const char16_t* file = FepFilePathById(entry->fepId);
    return file != nullptr && FileExists(file) == 1;
}

const char16_t* FepSourcePathById(uint32_t id) {
    const FepListEntry* entry = EntryOfId(id);
    return entry == nullptr ? nullptr : entry->sourcePath;
}

const char16_t* FepListSourcePath(uint32_t id) {
    const FepListEntry* entry = id == kNoFepId ? nullptr : EntryOfId(id);
    if (entry == nullptr) {
        return nullptr;
    }
    sourcePathBuffer[0] = 0;
    const char16_t* fileName = PointAfterLastSlash(entry->sourceCopyName);
    if (fileName[0] == 0 || WideCompare(fileName, u".") == 0 || WideCompare(fileName, u"..") == 0) {
        return sourcePathBuffer;
    }
    if (entry->documentPath[0] != u'/') {
        GetFepsPath(sourcePathBuffer, fileName);
        return sourcePathBuffer;
    }
    WideCopy(sourcePathBuffer, kFepPathCapacity, entry->documentPath);
    *PointAfterLastSlash(sourcePathBuffer) = 0;
    WideAppend(sourcePathBuffer, kFepPathCapacity, fileName);
    return sourcePathBuffer;
}

void FepNewFepPath(const char16_t* path, char16_t* out, int32_t capacity) {
    if (out == nullptr || capacity < 1) {
        return;
    }
    char16_t name[kSplitPathPartCapacity];
    _wsplitpath(path, nullptr, nullptr, name, nullptr);
    // The bare name is made unique against the listed Feps as well as the files of the Feps folder: a
    // Fep that waits for its job has no file yet, and a second source of the same name must not write it.
    char16_t candidate[kFepPathCapacity];
    WideCopy(candidate, kFepPathCapacity, name);
    WideAppend(candidate, kFepPathCapacity, u".fep");
    size_t limit = capacity < kFepPathCapacity ? static_cast<size_t>(capacity) : kFepPathCapacity;
    WideCopy(out, limit, MakeUniqueFepFileName(candidate));
}

void FepListRevealFile() {
    if (FepListPath[0] != 0) {
        RevealInFinder(FepListPath);
        return;
    }
    char16_t folder[kFolderPathCapacity];
    GetFepListsPath(folder, nullptr);
    ShellOpenFile(folder);
}

void FepRevealFile(int32_t index) {
    const FepListEntry* entry = FepListEntryAt(index);
    if (entry == nullptr) {
        return;
    }
    if (entry->documentPath[0] != 0) {
        RevealInFinder(entry->documentPath[0] == u'/' ? entry->documentPath : FepFilePathById(entry->fepId));
        return;
    }
    char16_t folder[kFolderPathCapacity];
    GetFepsPath(folder, nullptr);
    ShellOpenFile(folder);
}
