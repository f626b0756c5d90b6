// The stem steps (see fepper_stem_merge.h): the merge loads the Fep through the FepList
// (storage/fep_list.h), merges and saves project files (storage/project_open.h, project_save.h). Main thread.
#include "app/fepper/fepper_stem_merge.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/feps/fep_cut_hooks.h"
#include "document/feps/fep_list_marks.h"
#include "document/feps/fep_list_mutexes.h"
#include "document/feps/fep_list_table.h"
#include "document/feps/fep_loading.h"
#include "document/feps/fep_view_hooks.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_sorting.h"
#include "document/timing/rhythm_command.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "engine/fepper/fepper_entry_fields.h"
#include "engine/fepper/fepper_fep_paths.h"
#include "app/fepper/fepper_finish.h"
#include "app/fepper/fepper_stem_collection.h"
#include "engine/segmentation/drum_layer_pass.h"
#include "platform/editor_setting_values.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/path_strings.h"
#include "platform/wide_string.h"
#include "storage/fep_list.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_save.h"
#include "storage/project_open.h"
#include "storage/project_save.h"

uint32_t FepperMergeRequest = 0x7FFFFFFF;

namespace {

constexpr uint32_t kNoRequest = 0x7FFFFFFF;
// Names of Feps handed over by a workstation, which are made current even when another Fep is.
constexpr const char16_t* kWorkstationPrefixes[] = {u"[From Pro Tools]", u"[From FepLink]"};

// Loads the entry's document (the drum-layer note pass skipped); its track, or -1 when it could not be
// loaded or has no track.
int32_t LoadFep(int32_t index) {
    if (!FepListEnsureLoaded(index, nullptr, 1)) return -1;
    const FepListEntry* entry = FepListEntryAt(index);
    return entry != nullptr ? entry->track : -1;
}

// Adds the notes, layers and groups of the project file to the track; false when it could not be read.
bool MergeProject(const char16_t* path, int32_t track) {
    return DLOpenProject(path, -1, false, false, false, 0, 0, false, -1, track, 0, 1, 0, 1) >= 0;
}

// The FepList lock for the steps that touch the list.
class FepListLock {
public:
    FepListLock() { LockFepList(); }
    ~FepListLock() { ReleaseMutex(&FepListMutex); }
    FepListLock(const FepListLock&) = delete;
    FepListLock& operator=(const FepListLock&) = delete;
};

// Layers by id, the lowest first; with idZeroLast, id 0 goes after all others. Whole records move,
// equal ids keep their order.
void SortLayersById(DLTrack* record, bool idZeroLast) {
    DLTrackTables* tables = DLTrackTablesOf(record);
    if (tables == nullptr) return;
    DLLayer* first = tables->layers;
    DLLayer* last = first + std::min<uint32_t>(record->layerCount, kMaxTrackLayers);
    std::stable_sort(first, last, [idZeroLast](const DLLayer& a, const DLLayer& b) {
        if (idZeroLast && (a.id == 0) != (b.id == 0)) return b.id == 0;
        return a.id < b.id;
    });
}

bool StartsWith(const std::u16string& text, const char16_t* prefix) {
    return text.compare(0, std::char_traits<char16_t>::length(prefix), prefix) == 0;
}

// The Fep's file moves into the Feps folder as a copy of the first stem's project file, whose own file
// is deleted once the copy is whole. cutFiles: the stems' project files, beside the Fep's old file.
bool MoveFepFileToFeps(int32_t index, const std::vector<std::u16string>& cutFiles, std::u16string* fepFile) {
    char16_t oldFile[kFepperFilePathUnits] = {};
    if (!FepperFepFilePath(index, -1, oldFile)) return false;
    char16_t newFile[kFolderPathCapacity] = {};
    GetFepsPath(newFile, PointAfterLastSlash(oldFile));
    if (FepListEntry* entry = FepListEntryAt(index)) WideCopy(entry->documentPath, kFepPathCapacity, newFile);
    *fepFile = newFile;
    if (cutFiles.empty() || cutFiles.front().empty()) return true;
    if (CopyFile(cutFiles.front().c_str(), newFile) != nullptr) return false;
    DeleteFileChecked(cutFiles.front().c_str());
    return true;
}

// The track after its stems were merged in, ready to be saved.
void TidyMergedTrack(int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    record->flags = static_cast<uint8_t>(record->flags & ~kTrackFlagPassDone);
    DLTrackRebuildSampledNotes(track, 0, -1.0);
    SortLayersById(record, false);
    DLSortNotes(0, track, 0, 0, 0, true);
    DLTrackDetectRhythm(false, 0, track);
    if (DLSettings.autoPitchToScale) {
        record->flags = static_cast<uint8_t>(record->flags | kTrackFlagAutoScale);
    } else {
        record->flags = static_cast<uint8_t>(record->flags & ~kTrackFlagAutoScale);
    }
    SortLayersById(record, true);
    if (record->timeStep > 0.0) {
        record->frameCount = static_cast<uint32_t>(std::lround(DLTrackDuration(track) / record->timeStep));
    }
}

bool Failed() {
    ShowMessage(0, kFepperMergeFailed, 0);
    return false;
}

}  // namespace

bool FepperStemsOnlyWaiting() { return FepperStemsOnlyCount > 0; }

bool FepperMergeFinished() {
    if (FepperMergeRequest == kNoRequest) return false;
    int32_t index = -1;
    std::vector<std::u16string> cutFiles;
    std::u16string fepFile;
    {
        FepListLock lock;
        index = FepperListedFepIndex(FepperMergeRequest);
        FepperMergeRequest = kNoRequest;
        if (index < 0) return false;
        char16_t path[kFepperFilePathUnits] = {};
        for (int32_t cut = 0; FepperFepFilePath(index, cut, path); ++cut) cutFiles.emplace_back(path);
        if (!MoveFepFileToFeps(index, cutFiles, &fepFile)) return Failed();
    }
    const int32_t track = LoadFep(index);
    if (track < 0) return Failed();
    for (size_t k = 1; k < cutFiles.size(); ++k) {
        // A stem that cannot be merged stays on disk with the ones after it.
        if (!MergeProject(cutFiles[k].c_str(), track))
            return Failed();
        DeleteFileChecked(cutFiles[k].c_str());
    }
    TidyMergedTrack(track);
    if (FepListEntry* entry = FepListEntryAt(index)) entry->loadCount = 1;
    DLSaveProject(fepFile.c_str(), index, false, false, false, track, false, 0);

    bool makeCurrent = false;
    {
        FepListLock lock;
        if (FepListEntry* entry = FepListEntryAt(index)) entry->fepperBits = 0;
        FepperFinishFep(index);
        FepListSetChanged(index, false, -1);
        std::u16string name;
        std::u16string ignored;
        FepperEntryNames(index, &name, &ignored);
        const bool fromWorkstation =
            std::any_of(std::begin(kWorkstationPrefixes), std::end(kWorkstationPrefixes),
                        [&name](const char16_t* prefix) { return StartsWith(name, prefix); });
        const FepListEntry* entry = FepListEntryAt(index);
        const bool handlerWaits = entry != nullptr && FepperHandlerWaits(*entry);
        makeCurrent = (CurrentFepIndex() < 0 || fromWorkstation) && !handlerWaits;
        FepListSave(nullptr, true);
    }
    // Making it current takes the documents lock, which ranks before the FepList lock.
    if (makeCurrent) FepViewActivate(index, -1, 0);
    return true;
}
