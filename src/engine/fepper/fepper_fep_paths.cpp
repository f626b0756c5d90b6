// The files of a queued Fep (see fepper_fep_paths.h). Main thread.
#include "engine/fepper/fepper_fep_paths.h"

#include "document/feps/fep_list_table.h"
#include "platform/path_strings.h"
#include "platform/wide_string.h"
#include "document/feps/fep_list_paths.h"

namespace {

// The length of path's folder, its last "/" included (0 when it has none).
size_t FolderLength(const char16_t* path) { return static_cast<size_t>(PointAfterLastSlash(path) - path); }

// The extension of path's file name, from its last "." on; empty when it has none.
const char16_t* ExtensionOf(const char16_t* path) {
    const char16_t* name = PointAfterLastSlash(path);
    const char16_t* dot = nullptr;
    for (const char16_t* unit = name; *unit != 0; ++unit) {
        if (*unit == u'.') dot = unit;
    }
    return dot != nullptr ? dot : name + WideLength(name);
}

// Copies a FepCut name into name as one file name; false for a name that would leave the folder.
bool CutFileName(const char16_t* cutName, char16_t* name, size_t capacity) {
    if (cutName[0] == 0 || WideCompare(cutName, u".") == 0 || WideCompare(cutName, u"..") == 0) return false;
    size_t length = 0;
    for (; cutName[length] != 0 && length + 1 < capacity; ++length) {
        const char16_t unit = cutName[length];
        name[length] = unit == u'/' || unit < 0x20 || unit == 0x7F ? u'_' : unit;
    }
    name[length] = 0;
    return true;
}

}  // namespace

bool FepperFepFilePath(int32_t fepIndex, int32_t cutIndex, char16_t* path) {
    path[0] = 0;
    const FepListEntry* entry = FepListEntryAt(fepIndex);
    if (entry == nullptr) return false;
    const char16_t* fepFile = FepFilePathById(entry->fepId);
    if (fepFile == nullptr) return false;
    if (cutIndex == -1) {
        WideCopy(path, kFepperFilePathUnits, fepFile);
        return true;
    }
    if (cutIndex < 0 || cutIndex >= entry->cutCount || entry->cuts == nullptr) return false;
    char16_t name[kFepperFilePathUnits];
    if (!CutFileName(entry->cuts[cutIndex].name, name, kFepperFilePathUnits)) return false;
    const size_t folder = FolderLength(fepFile);
    if (folder + 1 > static_cast<size_t>(kFepperFilePathUnits)) return false;
    WideCopy(path, folder + 1, fepFile);
    WideAppend(path, kFepperFilePathUnits, name);
    WideAppend(path, kFepperFilePathUnits, u".fep");
    return true;
}

const char16_t* FepperMutedVideoName(int32_t fepIndex) {
    static char16_t name[kFepperFilePathUnits];
    name[0] = 0;
    const FepListEntry* entry = FepListEntryAt(fepIndex);
    if (entry == nullptr) return name;
    const char16_t* fepFile = FepFilePathById(entry->fepId);
    if (fepFile == nullptr) return name;
    WideCopy(name, kFepperFilePathUnits, PointAfterLastSlash(fepFile));
    const char16_t* extension = ExtensionOf(name);
    name[extension - name] = 0;
    WideAppend(name, kFepperFilePathUnits, u".muted");
    WideAppend(name, kFepperFilePathUnits, ExtensionOf(entry->sourceCopyName));
    return name;
}
