// The shell's services of the stem pre-separation (see fepper_separation_services.h). Relies on
// scripting/python_library_calls.h (the separation program's start and cancel), the FepList
// (storage/fep_list.h, fep_list_lookup.h, fep_list_entries.h, fep_list_save.h) and the media folder's
// wave files in memory (media/wave_samples.h), Traktor's stem file and progress (media/stem_export.h,
// traktor_progress.h); the stem steps' FepList services and the project files
// the merge of finished stem Feps loads, merges and saves (storage/project_open.h, project_save.h).
// Main thread.
#include "app/fepper_separation_services.h"

#include "document/fep_cuts.h"
#include "document/fep_name_kinds.h"
#include "engine/fepper/fepper_entry_fields.h"
#include "engine/fepper/fepper_fep_paths.h"
#include "engine/fepper/fepper_separation.h"
#include "engine/fepper/fepper_stem_collection.h"
#include "engine/fepper/fepper_stem_merge.h"
#include "engine/fepper/fepper_wave_files.h"
#include "media/stem_export.h"
#include "media/traktor_progress.h"
#include "media/wave_samples.h"
#include "app/exports/workstation_apps.h"
#include "platform/shell_operations.h"
#include "platform/wide_string.h"
#include "scripting/python_library_calls.h"
#include "storage/fep_list.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_lookup.h"
#include "storage/fep_list_save.h"
#include "storage/project_open.h"
#include "storage/project_save.h"

namespace {

FepListEntry* ListedFep(uint32_t fepId) {
    int32_t index = -1;
    int32_t cut = -1;
    FepListFindById(fepId, &index, &cut);
    if (index < 0 || cut >= 0 || static_cast<uint32_t>(index) >= FepListCount) return nullptr;
    return &FepListEntries[index];
}

bool OptionWord(uint32_t fepId, uint32_t* word) {
    const FepListEntry* entry = ListedFep(fepId);
    if (entry == nullptr) return false;
    *word = entry->fepperBits;
    return true;
}

void SetOptionWord(uint32_t fepId, uint32_t word) {
    FepListEntry* entry = ListedFep(fepId);
    if (entry == nullptr) return;
    entry->fepperBits = word;
    FepListSave(nullptr, true);
}

void RemoveFep(uint32_t fepId) {
    int32_t index = -1;
    FepListFindById(fepId, &index, nullptr);
    if (index < 0) return;
    FepListRemoveFep(index, kRemoveFepThroughUnload, kRemoveFepDropJobs, kRemoveFepWholeEntry, kRemoveFepKeepFiles);
}

int32_t ListedFepIndex(uint32_t fepId) {
    const FepListEntry* entry = ListedFep(fepId);
    return entry != nullptr ? static_cast<int32_t>(entry - FepListEntries) : -1;
}

FepListEntry* EntryAt(int32_t index) {
    if (index < 0 || static_cast<uint32_t>(index) >= FepListCount) return nullptr;
    return &FepListEntries[index];
}

uint32_t EntryWord(int32_t index) {
    const FepListEntry* entry = EntryAt(index);
    return entry != nullptr ? entry->fepperBits : 0;
}

void StoreEntryWord(int32_t index, uint32_t word) {
    if (FepListEntry* entry = EntryAt(index)) entry->fepperBits = word;
}

void SaveList() { FepListSave(nullptr, true); }

void EntryNames(int32_t index, std::u16string* name, std::u16string* fepFile) {
    const FepListEntry* entry = EntryAt(index);
    char16_t path[kFepperFilePathUnits] = {};
    *name = entry != nullptr ? entry->name : u"";
    *fepFile = entry != nullptr && FepperFepFilePath(index, -1, path) ? path : u"";
}

// A stem's FepCut is a record without a track: the Fep is not loaded while its stems are fepped, and
// the stems come into its own track when they are merged.
bool AddStemCut(int32_t index, const char16_t* cutName, uint32_t stemBit) {
    int32_t cut = -1;
    if (EntryAt(index) == nullptr) return false;
    FepCutAdd(index, cutName, 0, &cut, 1, 0);
    if (cut < 0) return false;
    FepCutEntry* record = FepListCutAt(index, cut);
    if (record == nullptr) return false;
    record->flags = static_cast<uint16_t>(record->flags | stemBit);
    record->viewStart = -1.0f;
    return true;
}

// Whether the listed Fep or FepCut whose project file is fepPath has ended.
bool JobFepEnded(const char16_t* fepPath) {
    char16_t path[kFepperFilePathUnits] = {};
    for (uint32_t i = 0; i < FepListCount; ++i) {
        const FepListEntry& entry = FepListEntries[i];
        for (int32_t cut = -1; cut < static_cast<int32_t>(entry.cutCount); ++cut) {
            if (!FepperFepFilePath(static_cast<int32_t>(i), cut, path) || std::u16string(path) != fepPath) continue;
            const uint8_t state = cut < 0 ? entry.fepperState : entry.cuts[cut].separationState;
            return state == kFepperStateFinishedToo;
        }
    }
    return false;
}

void EntrySourceFormat(int32_t index, uint32_t* rate, uint32_t* bits) {
    const FepListEntry* entry = EntryAt(index);
    *rate = entry != nullptr && entry->sourceSampleRate > 0 ? static_cast<uint32_t>(entry->sourceSampleRate) : 0;
    *bits = entry != nullptr && entry->sourceBitsPerSample > 0 ? static_cast<uint32_t>(entry->sourceBitsPerSample) : 0;
}

bool ConvertStem(const char16_t* source, const char16_t* destination, const char16_t* codec, uint32_t rate,
                 const char16_t* sampleFormat) {
    return ConvertSampleRate(source, destination, codec, rate, sampleFormat, false);
}

void RemoveEntry(int32_t index) {
    if (EntryAt(index) == nullptr) return;
    FepListRemoveFep(index, kRemoveFepThroughUnload, kRemoveFepDropJobs, kRemoveFepWholeEntry, kRemoveFepKeepFiles);
}

// The stem file of a Traktor Fep: its source's folder and title, then ".stem.mp4".
int32_t TraktorStemFile(int32_t index, const char16_t* stems) {
    const FepListEntry* entry = EntryAt(index);
    if (entry == nullptr || !OriginTagTraktor(index)) return 0;
    std::u16string output = entry->sourcePath;
    const size_t slash = output.find_last_of(u'/');
    const size_t dot = output.find_last_of(u'.');
    if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)) output.resize(dot);
    output += u".stem.mp4";
    return StemExportFromSeparation(output.c_str(), stems) == 0 ? 1 : -1;
}

void TraktorDone(int32_t index) {
    const FepListEntry* entry = EntryAt(index);
    if (entry == nullptr) return;
    TraktorWriteProgress(entry->sourcePath, 100);
    DawAppIsRunning(index);
}

void SetFepFile(int32_t index, const char16_t* path) {
    if (FepListEntry* entry = EntryAt(index)) WideCopy(entry->documentPath, kFepPathCapacity, path);
}

int32_t LoadFep(int32_t index) {
    if (!FepListEnsureLoaded(index, nullptr, 1)) return -1;
    const FepListEntry* entry = EntryAt(index);
    return entry != nullptr ? entry->track : -1;
}

bool MergeProject(const char16_t* path, int32_t track) {
    return DLOpenProject(path, -1, false, false, false, 0, 0, false, -1, track, 0, 1, 0, 1) >= 0;
}

bool SaveProject(const char16_t* path, int32_t index, int32_t track) {
    return DLSaveProject(path, index, false, false, false, track, false, 0) == 1;
}

void SetLoadCount(int32_t index, int32_t count) {
    if (FepListEntry* entry = EntryAt(index)) entry->loadCount = count;
}

bool HandlerWaits(int32_t index) {
    const FepListEntry* entry = EntryAt(index);
    return entry != nullptr && FepperHandlerWaits(*entry);
}

}  // namespace

void InstallFepperSeparationServices() {
    FepperSeparationHooks hooks{};
    hooks.start = StartPreSeparationWith;
    hooks.cancel = CancelSeparation;
    hooks.optionWord = OptionWord;
    hooks.setOptionWord = SetOptionWord;
    hooks.removeFep = RemoveFep;
    SetFepperSeparationHooks(hooks);
    SetFepperWaveFileHooks(FepperWaveFileHooks{WaveReadSamples, WaveWriteSamples, WaveAppendSamples});
    FepperStemHooks stems{};
    stems.fepIndex = ListedFepIndex;
    stems.optionWord = EntryWord;
    stems.setOptionWord = StoreEntryWord;
    stems.saveFepList = SaveList;
    stems.fepNames = EntryNames;
    stems.addStemCut = AddStemCut;
    stems.fepEnded = JobFepEnded;
    stems.sourceFormat = EntrySourceFormat;
    stems.convertRate = ConvertStem;
    stems.showFolder = ShellOpenFile;
    stems.removeFep = RemoveEntry;
    stems.traktorStemFile = TraktorStemFile;
    stems.traktorDone = TraktorDone;
    SetFepperStemHooks(stems);
    SetFepperMergeHooks(FepperMergeHooks{SetFepFile, LoadFep, MergeProject, SaveProject, SetLoadCount, HandlerWaits});
}
