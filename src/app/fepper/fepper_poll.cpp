// Polling the Fepper queue (see fepper_poll.h). Main thread.
#include "app/fepper/fepper_poll.h"

#include <cstdlib>
#include <cstring>

#include "document/feps/fep_cuts.h"
#include "document/feps/fep_name_kinds.h"
#include "document/panel_refresh.h"
#include "document/feps/previous_fep.h"
#include "app/fepper/fepper_estimate.h"
#include "engine/fepper/fepper_fep_paths.h"
#include "app/fepper/fepper_finish.h"
#include "app/fepper/fepper_helpers.h"
#include "engine/fepper/fepper_options.h"
#include "engine/fepper/fepper_processes.h"
#include "engine/fepper/fepper_queue_entry.h"
#include "engine/fepper/fepper_queue_file.h"
#include "app/fepper/fepper_separation.h"
#include "app/fepper/fepper_stem_collection.h"
#include "app/fepper/fepper_stem_merge.h"
#include "platform/clocks.h"
#include "platform/gui_activity.h"
#include "platform/wide_string.h"
#include "storage/fep_list.h"
#include "storage/fep_list_locks.h"
#include "storage/fep_list_save.h"
#include "storage/undo_store.h"

uint32_t FepperPollTime = 0;
int32_t FepperOpenRequest = -1;

namespace {

constexpr uint32_t kPollPeriod = 100;  // hundredths of a second between two reads of the queue file
constexpr uint32_t kNoFep = 0x7FFFFFFF;
constexpr uint32_t kClockTopBit = 0x80000000u;

bool pollTimeKnown = false;

bool IsFinished(uint8_t state) { return state == kFepperStateFinished || state == kFepperStateFinishedToo; }

// Holds FepListMutex for one scope, or until Release.
class FepListHold {
public:
    FepListHold() { LockFepList(); }
    ~FepListHold() { Release(); }
    FepListHold(const FepListHold&) = delete;
    FepListHold& operator=(const FepListHold&) = delete;
    void Release() {
        if (!held) return;
        held = false;
        ReleaseMutex(&FepListMutex);
    }

private:
    bool held = true;
};

// What one poll has found out and done so far.
struct PollRound {
    bool processesCounted = false;  // the Fepper processes were counted in this poll
    bool processRuns = false;       // ... and one runs
    bool processesStarted = false;  // processes were started in this poll
    bool removed = false;           // a queue entry or FepList entry went
    int32_t openRequest = -1;       // a finished Fep to make current
};

bool ProcessRuns(PollRound* round) {
    if (!round->processesCounted) {
        round->processesCounted = true;
        round->processRuns = FepperHelperCount() > 0;
    }
    return round->processRuns;
}

// Whether an entry other than index is part-way through its fepping (state 1..99).
bool AnotherEntryBusy(uint32_t index) {
    for (uint32_t i = 0; i < FepListCount; ++i) {
        if (i != index && FepListEntries[i].fepperState >= 1 && FepListEntries[i].fepperState <= 99) return true;
    }
    return false;
}

// Step 1: a Fep waiting for its pre-separation is queued for it when nothing else separates or feps.
// Its separation input is the entry's stemBasePath (the decoded WAVE file of the source).
void HandOffPreSeparation(uint32_t index, PollRound* round) {
    FepListEntry& entry = FepListEntries[index];
    const uint32_t word = entry.fepperBits;
    if (FepperSeparationJob != 0 || (word & (kFepperStartFourStem | kFepperStartSixStem)) == 0) return;
    if (FepperQueuedFourStem != kNoFep || FepperQueuedSixStem != kNoFep) return;
    if (FepperProcessRequest.load() != 0 || ProcessRuns(round) || AnotherEntryBusy(index)) return;
    if ((word & kFepperStartFourStem) != 0) {
        FepperQueuedFourStem = entry.fepId;
    } else {
        FepperQueuedSixStem = entry.fepId;
    }
    FepperQueuedStamp = GetTime100ths();
    const char16_t* input = entry.stemBasePath;
    if ((word & kFepperInSections) != 0) {
        const int32_t sections = FepperEntrySectionCount(static_cast<int32_t>(index));
        const char16_t* base = FepperSplitIntoSections(entry.stemBasePath, sections);
        if (base != nullptr) input = base;
    }
    WideCopy(FepperSeparationInput, 1024, input);
}

// The queue entry that writes path: a whole-Fep job (empty cut name) or a stem job. -1 when none.
int32_t FindJob(const char16_t* path, bool stemJob) {
    for (uint32_t q = 0; q < FepperQueueCount; ++q) {
        const FepperQueueEntry& job = FepperQueueEntries[q];
        if ((job.cutName[0] != 0) != stemJob) continue;
        if (WideCompare(job.fepPath, path) == 0) return static_cast<int32_t>(q);
    }
    return -1;
}

// Steps 2 to 4: finds the job of the Fep or of one of its FepCuts and copies its state. False when the
// entry has no job in the queue.
bool FollowJob(uint32_t index, PollRound* round) {
    const int32_t fep = static_cast<int32_t>(index);
    char16_t path[kFepperFilePathUnits];
    for (int32_t cut = -1; cut < static_cast<int32_t>(FepListEntries[index].cutCount); ++cut) {
        if (!FepperFepFilePath(fep, cut, path)) continue;
        const int32_t q = FindJob(path, cut >= 0);
        if (q < 0) continue;
        const uint8_t state = FepperQueueEntries[q].state;
        FepListEntry& entry = FepListEntries[index];
        if (cut == -1) {
            if (entry.fepperState == state) return true;
            entry.fepperState = state;
            RequestPanelRefresh();
            RecordGuiActivity(1);
            if (!IsFinished(state)) return true;
            FepperQueueRemoveAt(static_cast<uint32_t>(q));
            round->removed = true;
            if (FepperFinishFep(fep) && round->openRequest < 0) round->openRequest = fep;
            return true;
        }
        FepCutEntry& record = entry.cuts[cut];
        if (record.separationState != state) {
            record.separationState = state;
            FepperUpdateFepProgress(fep);
            RequestPanelRefresh();
            RecordGuiActivity(1);
        }
        if (IsFinished(record.separationState)) {
            FepperQueueRemoveAt(static_cast<uint32_t>(q));
            round->removed = true;
            FepperCheckCutsDone(fep);
        }
        return true;
    }
    return false;
}

// Step 5: a Fep part-way through its jobs with no Fepper process left to work on them gets one.
void StartHelperWhenNoneRuns(uint32_t index, PollRound* round) {
    const FepListEntry& entry = FepListEntries[index];
    if (round->processesStarted || round->processesCounted) return;
    if (entry.fepperState >= 100 || FepperSeparationJob != 0) return;
    if ((entry.fepperBits & (kFepperStartFourStem | kFepperStartSixStem)) != 0) return;
    if (ProcessRuns(round) || FepperProcessRequest.load() != 0) return;
    FepperEnsureHelpers(1);
    round->processesStarted = true;
}

// Frees a history block with the selection arrays its slots own.
void FreeHistory(FepUndoHistory** history) {
    if (*history == nullptr) return;
    for (FepUndoSlot& slot : (*history)->slots) std::free(slot.selection);
    std::free(*history);
    *history = nullptr;
}

// Step 6: an entry without a job and without work to come has lost its job and leaves the list.
void DropLostEntry(uint32_t index) {
    FepListEntry& entry = FepListEntries[index];
    for (int32_t cut = 0; entry.cuts != nullptr && cut < entry.cutCount; ++cut) FreeHistory(&entry.cuts[cut].undo);
    std::free(entry.cuts);
    entry.cuts = nullptr;
    entry.cutCount = 0;
    FreeHistory(&entry.undo);
    const uint32_t later = FepListCount - index - 1;
    if (later > 0) {
        std::memmove(static_cast<void*>(&FepListEntries[index]), &FepListEntries[index + 1],
                     sizeof(FepListEntry) * later);
    }
    --FepListCount;
    // Shrinking to nothing would reset the list, which takes the documents lock; that lock comes before
    // FepListMutex, which this thread holds. An array with a spare record is harmless until the next
    // change of the list sizes it again.
    if (FepListCount > 0) FepListResize();
    // The list's indexes keep naming the same entries.
    const int32_t gone = static_cast<int32_t>(index);
    if (CurrentFep == gone) CurrentFep = -1;
    else if (CurrentFep > gone) --CurrentFep;
    if (PreviousFep == gone) PreviousFep = -1;
    else if (PreviousFep > gone) --PreviousFep;
}

}  // namespace

uint32_t FepperHundredthsSince(uint32_t stored, uint32_t now) {
    if (now < stored) now |= kClockTopBit;
    return now - stored;
}

bool FepperPollQueueNow() {
    pollTimeKnown = false;
    return FepperPollQueue();
}

void FepperRequestOpen(int32_t fepIndex) {
    if (FepListEntryAt(fepIndex) == nullptr || FepListIsBuiltInPalette(fepIndex, nullptr, false)) return;
    FepperOpenRequest = fepIndex;
}

bool FepperPollQueue() {
    const uint32_t now = GetTime100ths();
    if (pollTimeKnown && FepperHundredthsSince(FepperPollTime, now) < kPollPeriod) return false;
    pollTimeKnown = true;
    FepperPollTime = now;
    {
        FepListHold hold;
        FepperCollectStems();
        if (FepperStemsOnlyWaiting()) return false;
        bool unfinished = false;
        for (uint32_t i = 0; i < FepListCount && !unfinished; ++i) {
            unfinished = FepListEntries[i].fepperState != kFepperStateFinished;
        }
        // Nothing is read while every Fep is finished.
        if (!unfinished) return false;
    }
    FILE* file = nullptr;
    if (!FepperQueueLoad(&file)) return false;
    FepListHold hold;
    PollRound round;
    uint32_t index = 0;
    while (index < FepListCount) {
        const FepListEntry& entry = FepListEntries[index];
        if (IsFinished(entry.fepperState)) {
            ++index;
            continue;
        }
        HandOffPreSeparation(index, &round);
        const bool followed = FollowJob(index, &round);
        StartHelperWhenNoneRuns(index, &round);
        if (!followed) {
            if ((FepListEntries[index].fepperBits & kFepperWorkToCome) == 0) {
                DropLostEntry(index);
                round.removed = true;
                continue;
            }
            FepperUpdateFepProgress(static_cast<int32_t>(index));
            RecordGuiActivity(1);
        }
        ++index;
    }
    if (round.openRequest >= 0) FepperRequestOpen(round.openRequest);
    if (round.removed) FepListSave(nullptr, true);
    hold.Release();
    FepperQueueSave(file);
    return true;
}
