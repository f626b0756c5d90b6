// Finishing queued Feps and their combined progress (see fepper_finish.h). Main thread.
#include "app/fepper/fepper_finish.h"

#include <algorithm>

#include "platform/message_box.h"
#include "document/feps/fep_cuts.h"
#include "document/panel_refresh.h"
#include "engine/fepper/fepper_entry_fields.h"
#include "app/fepper/fepper_estimate.h"
#include "engine/fepper/fepper_fep_paths.h"
#include "engine/fepper/fepper_options.h"
#include "app/fepper/fepper_separation.h"
#include "app/fepper/fepper_stem_merge.h"
#include "media/traktor_progress.h"
#include "platform/clocks.h"
#include "platform/collation.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/wide_string.h"
#include "app/fepper/rendered_samples.h"
#include "document/feps/fep_list_table.h"
#include "storage/fep_list_entries.h"
#include "document/feps/fep_list_paths.h"

namespace {

// Both codes count as done, 100 and 101, so callers need not know which of the two a job ended
// with.
bool IsFinished(uint8_t state) { return state == kFepperStateFinished || state == kFepperStateFinishedToo; }

// The stem kind bit of a stage; 0 for a stage without one.
uint16_t StageCutBit(int32_t stage) {
    // Stages use the FepperEstimatePart numbering from kFepperPartBass on. Stage 9,
    // kFepperPartWideFew, has no stem bit and falls to the default, so a search for it ends in -1.
    switch (stage) {
        case 4: return kFepCutStemBass;
        case 5: return kFepCutStemDrums;
        case 6: return kFepCutStemOther;
        case 7: return kFepCutStemGuitar;
        case 8: return kFepCutStemPiano;
        case 10: return kFepCutStemVocals;
        default: return 0;
    }
}

// Moves a video source's muted copy into the Feps folder. The source is deleted, and the Fep keeps the
// bare name, only once the Feps folder holds the copy: a failed copy must not lose the video.
void PlaceMutedVideo(int32_t fepIndex, FepListEntry& entry) {
    if (entry.sourceCopyName[0] == 0 || FileExists(entry.sourceCopyName) != 1) return;
    char16_t name[kFepperFilePathUnits];
    WideCopy(name, kFepperFilePathUnits, FepperMutedVideoName(fepIndex));
    char16_t target[kFolderPathCapacity];
    GetFepsPath(target, name);
    // A file already in the folder wins: the user is told, nothing is copied, and the steps below
    // still delete the source and store the name. In the other branch a non-null CopyFile result
    // counts as failure, and the target must also exist afterwards.
    if (FileExists(target) == 1) {
        ShowMessage(0, kFepperMutedVideoExists, 0);
    } else if (CopyFile(entry.sourceCopyName, target) != nullptr || FileExists(target) != 1) {
        return;
    }
    // Deletion comes before the overwrite because sourceCopyName is the path being deleted; the
    // next line replaces it with the bare name.
    DeleteFileChecked(entry.sourceCopyName);
    WideCopy(entry.sourceCopyName, kFepPathCapacity, name);
}

// The finished share of stage pair (setup, model) of a pre-separation model: the set-up of every
// section and the model's run, as far as they went. Returns false when this model is the one that runs
// (or waits to start), so the stages after it have not begun.
bool AddModelStages(uint32_t word, uint32_t running, uint32_t toStart, float setup, float model, int32_t sections,
                    int32_t section, float progress, float elapsed, float* sum) {
    // Set-up is paid once per section, while the model time already covers the whole source. With
    // setup 8, model 120 and 4 sections the full share is 32 + 120 = 152.
    const float setupAll = setup * static_cast<float>(sections);
    const bool isRunning = (word & running) != 0;
    const bool waits = (word & toStart) != 0;
    // Neither bit set means the model has finished or was not asked for; in the latter case a
    // non-zero word gives it parts of 0, so adding them changes nothing.
    if (!isRunning && !waits) {
        *sum += setupAll + model;
        return true;
    }
    // Earlier sections have done their set-up and their share of the model.
    if (section >= 1 && sections >= 2) {
        *sum += (setupAll + model) * static_cast<float>(section) / static_cast<float>(sections);
    }
    // A model waiting between sections keeps the share of the sections before it: with the figures
    // above and section 2, that is 152 * 2 / 4 = 76.
    if (waits) return false;
    // Progress 0 is taken as still in set-up, where only the clock can tell how far it is. The cap
    // at setup keeps a slow start from counting as model time. Later, at progress 50, the section
    // adds 8 + 120 / 4 * 0.5 = 23.
    if (progress == 0.0f) {
        *sum += std::min(elapsed, setup);
        return false;
    }
    *sum += setup;
    *sum += model / static_cast<float>(sections) * std::min(progress, 100.0f) / 100.0f;
    return false;
}

}  // namespace

bool FepperFinishFep(int32_t fepIndex) {
    FepListEntry* entry = FepListEntryAt(fepIndex);
    if (entry == nullptr) return false;
    const char16_t* fepFile = FepFilePathById(entry->fepId);
    char16_t file[kFepperFilePathUnits] = {};
    if (fepFile != nullptr) WideCopy(file, kFepperFilePathUnits, fepFile);
    const bool fileExists = file[0] != 0 && FileExists(file) == 1;
    if (fileExists) FepListLoadEntryDocument(fepIndex);
    // Looked up again after the load, so that no entry pointer taken before it is used; the file
    // path was copied to a local buffer for the same reason.
    entry = FepListEntryAt(fepIndex);
    if (entry == nullptr) return false;
    PlaceMutedVideo(fepIndex, *entry);

    if (FepperHandlerWaits(*entry)) {
        // The fields are read, changed and written back as a whole, so the other runtime fields
        // keep their values. No unedited copy is made on this branch and uneditedPath stays as it
        // was.
        FepperEntryRuntime fields = FepperEntryFields(*entry);
        fields.handlerDue = 1;
        FepperSetEntryFields(*entry, fields);
    } else if (!fileExists) {
        entry->uneditedPath[0] = 0;
    } else {
        char16_t unedited[kFepPathCapacity];
        WideCopy(unedited, kFepPathCapacity, file);
        WideAppend(unedited, kFepPathCapacity, u".unedited");
        CopyFile(file, unedited);
        // The path is stored only if the file is there, and cleared otherwise.
        if (FileExists(unedited) == 1) {
            WideCopy(entry->uneditedPath, kFepPathCapacity, unedited);
        } else {
            entry->uneditedPath[0] = 0;
        }
    }
    // Tested last, so a rendered sample goes through the steps above too; false keeps the caller
    // from opening it.
    if (DLIsRenderedSampleName(entry->sourcePath)) {
        DLQueueRenderedSampleImport(entry->fepId);
        return false;
    }
    return true;
}

bool FepperCheckCutsDone(int32_t fepIndex) {
    FepListEntry* entry = FepListEntryAt(fepIndex);
    if (entry == nullptr || entry->cutCount == 0 || entry->cuts == nullptr) return false;
    for (int32_t cut = 0; cut < entry->cutCount; ++cut) {
        // One unfinished FepCut is enough to leave the entry and the merge request untouched.
        if (!IsFinished(entry->cuts[cut].separationState)) return false;
    }
    entry->fepperState = kFepperStateFinished;
    FepperMergeRequest = entry->fepId;
    RequestPanelRefresh();
    return true;
}

int32_t FepperFindCutByStage(int32_t fepIndex, int32_t stage) {
    const FepListEntry* entry = FepListEntryAt(fepIndex);
    const uint16_t bit = StageCutBit(stage);
    if (entry == nullptr || bit == 0 || entry->cuts == nullptr) return -1;
    for (int32_t cut = 0; cut < entry->cutCount; ++cut) {
        if ((entry->cuts[cut].flags & bit) != 0) return cut;
    }
    return -1;
}

void FepperUpdateFepProgress(int32_t fepIndex) {
    FepListEntry* entry = FepListEntryAt(fepIndex);
    if (entry == nullptr) return;
    const uint32_t word = entry->fepperBits;
    float parts[kFepperEstimateParts];
    // Duration is stored in seconds, the estimate takes minutes, and the parts come back in
    // seconds.
    const float estimate = FepperEstimateTime(word, parts, entry->duration / 60.0f);
    int32_t sections = 1;
    int32_t section = 0;
    if ((word & kFepperInSections) != 0) {
        sections = FepperEntrySectionCount(fepIndex);
        // The section number counts from 0, so it equals the number of sections already completed.
        section = static_cast<int32_t>((word & kFepperSectionMask) >> kFepperSectionShift);
    }
    // Read once, so both model calls below work from the same value.
    const float progress = static_cast<float>(FepperSeparationProgress.load());
    // Hundredths of a second become seconds, the unit of the parts.
    const float elapsed = static_cast<float>(GetTime100ths() - FepperSeparationStart) / 100.0f;

    float sum = 0.0f;
    // The stages are summed in running order: four-stem model, six-stem model, then stems. The
    // first unfinished model returns false and stops the sum there.
    const bool fourStemDone = AddModelStages(word, kFepperFourStemRunning, kFepperStartFourStem,
                                             parts[kFepperPartFourStemSetup], parts[kFepperPartFourStemModel],
                                             sections, section, progress, elapsed, &sum);
    if (fourStemDone &&
        AddModelStages(word, kFepperSixStemRunning, kFepperStartSixStem, parts[kFepperPartSixStemSetup],
                       parts[kFepperPartSixStemModel], sections, section, progress, elapsed, &sum)) {
        for (int32_t stage = kFepperPartBass; stage < kFepperEstimateParts; ++stage) {
            const int32_t cut = FepperFindCutByStage(fepIndex, stage);
            if (cut < 0) continue;
            const uint8_t state = entry->cuts[cut].separationState;
            // States up to 100 serve as a percentage and 101 is capped to a full share; anything
            // higher adds nothing. A 40-second part at state 50 adds 20.
            if (state > kFepperStateFinishedToo) continue;
            sum += parts[stage] * std::min(static_cast<float>(state) / 100.0f, 1.0f);
        }
    }
    uint8_t combined = 99;
    // Adding 0.5 rounds to the nearest percent: 150 of 400 seconds gives 37.5, stored as 38. The
    // cap at 99 leaves the finished state to FepperCheckCutsDone.
    if (estimate != 0.0f) combined = static_cast<uint8_t>(std::min(99.0f, sum * 100.0f / estimate + 0.5f));
    // An unchanged percentage ends here, which spares the panel refresh and the progress file
    // write.
    if (combined == entry->fepperState) return;
    entry->fepperState = combined;
    RequestPanelRefresh();
    // The 14 is the length of the bracketed prefix, so whatever follows it in the name is ignored,
    // as is letter case.
    if (_wcsnicoll(entry->name, u"[From Traktor]", 14) == 0 && (word & kFepperStemsOnly) != 0) {
        TraktorWriteProgress(entry->sourcePath, combined);
    }
}
