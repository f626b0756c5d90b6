// The shell's services of the stem pre-separation (see fepper_separation_services.h). Relies on
// scripting/python_library_calls.h (the separation program's start and cancel), the FepList
// (storage/fep_list.h, fep_list_lookup.h, fep_list_entries.h, fep_list_save.h) and the media folder's
// wave files in memory (media/wave_samples.h). Main thread.
#include "app/fepper_separation_services.h"

#include "engine/fepper/fepper_separation.h"
#include "engine/fepper/fepper_wave_files.h"
#include "media/wave_samples.h"
#include "scripting/python_library_calls.h"
#include "storage/fep_list.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_lookup.h"
#include "storage/fep_list_save.h"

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
}
