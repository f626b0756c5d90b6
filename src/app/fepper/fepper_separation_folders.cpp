// Clearing away old separation output (see fepper_separation_folders.h).
#include "app/fepper/fepper_separation_folders.h"

#include <cstdint>
#include <string>

#include "engine/fepper/fepper_queue_file.h"
#include "platform/file_operations.h"
#include "platform/folder_enumeration.h"
#include "platform/folders.h"

namespace {

// Deletes old separation output while sparing sources that unfinished jobs still need. One pass
// over "FepWaves" deals with loose files directly and hands the chosen folders to a cleaner that
// goes one level deeper. The queue must be loaded first, because the in-use test reads it from
// memory.
constexpr const char16_t* kModelFolders[] = {u"demucs_extra_quantized", u"light_extra_quantized", u"mdx_extra_1",
                                             u"htdemucs", u"htdemucs_6s"};

bool InUse(const std::u16string& path) { return FepperQueueHasSource(path.c_str(), true); }

// Deletes the files of folder that no unfinished job uses and, with nested, cleans its folders the same
// way (one level), removing those left empty. True when nothing is left in folder.
bool CleanFolder(const std::u16string& folder, bool nested) {
    // Stays true for a folder that was empty from the start, so the caller removes that one too.
    bool emptied = true;
    FolderReader* reader = nullptr;
    char16_t name[kFolderEntryNameCapacity];
    uint8_t isFolder = 0;
    while (ReadFolderEntry(folder.c_str(), &reader, name, &isFolder) == 1) {
        const std::u16string path = folder + u"/" + name;
        if (isFolder != 0) {
            // The order matters: the inner folder is deleted only after its own cleaning left
            // nothing. Inside it nested is false, so a folder found there is kept, and it keeps
            // its parents as well.
            if (!nested || !CleanFolder(path, false) || DeleteFolderChecked(path.c_str()) != nullptr) emptied = false;
        } else if (InUse(path) || DeleteFileChecked(path.c_str()) != nullptr) {
            emptied = false;
        }
    }
    return emptied;
}

}  // namespace

void FepperCleanSeparationFolders(bool removeLoose, bool cleanModels, bool cleanVr) {
    char16_t wavesPath[1024] = {};
    GetFepWavesPath(wavesPath, nullptr);
    const std::u16string waves = wavesPath;
    FolderReader* reader = nullptr;
    char16_t name[kFolderEntryNameCapacity];
    uint8_t isFolder = 0;
    while (ReadFolderEntry(waves.c_str(), &reader, name, &isFolder) == 1) {
        const std::u16string path = waves + u"/" + name;
        if (isFolder == 0) {
            if (removeLoose && !InUse(path)) DeleteFileChecked(path.c_str());
            continue;
        }
        bool model = false;
        for (const char16_t* folder : kModelFolders) model = model || std::u16string(folder) == name;
        const bool clean = (model && cleanModels) || (cleanVr && std::u16string(u"__vr__") == name);
        // One stem still in use keeps its source folder, and through it the model folder.
        if (clean && CleanFolder(path, true)) DeleteFolderChecked(path.c_str());
    }
}
