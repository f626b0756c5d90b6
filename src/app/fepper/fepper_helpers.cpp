// Fepper processes and the reset and cancel commands (see fepper_helpers.h). Main thread.
#include "app/fepper/fepper_helpers.h"

#include <algorithm>

#include "scripting/host/yes_no_question.h"
#include "document/feps/fep_list_table.h"
#include "engine/fepper/fepper_options.h"
#include "app/fepper/fepper_poll.h"
#include "engine/fepper/fepper_processes.h"
#include "engine/fepper/fepper_queue_entry.h"
#include "engine/fepper/fepper_queue_file.h"
#include "app/fepper/fepper_separation.h"
#include "engine/fepping/section_plan.h"
#include "platform/system_info.h"
#include "platform/task.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_save.h"

// Sizes the pool of Fepper processes to the waiting work and clears that work away again. Launches
// go through FepperEnsureHelpers, which caps the number with FepperHelperTarget; a call off the
// main thread only leaves its number here, and FepperIdle picks it up on a later tick. Cancelling
// everything ends in FepperQueueReset, which changes the FepList first and the queue file second.
std::atomic<int32_t> FepperProcessRequest{0};

namespace {

bool IsFinished(uint8_t state) { return state == kFepperStateFinished || state == kFepperStateFinishedToo; }

}  // namespace

int32_t FepperHelperTarget(int32_t wanted) {
    if (!FepperSeveralProcesses) return std::min(1, wanted);
    const int32_t logical = std::max(1, LogicalCPUCount);
    // With 8 logical processors the cap is min(7, 4) = 4, so 10 wanted jobs give 4 processes and 2
    // give 2. With one processor the inner minimum is 0, and the outer max lifts it to 1.
    return std::min(wanted, std::max(1, std::min(logical - 1, logical / 2)));
}

bool FepperEnsureHelpers(int32_t wanted) {
    if (!IsMainTask()) {
        FepperProcessRequest.store(wanted);
        return true;
    }
    FepperProcessRequest.store(0);
    const int32_t target = FepperHelperTarget(wanted);
    DLPerSectionLimit = FepperSeveralProcesses ? 2 : 1;
    const int32_t running = FepperHelperCount();
    // Processes already running count towards the target; a surplus is left running, since nothing
    // here stops one.
    for (int32_t started = running; started < target; ++started) {
        if (!FepperLaunchHelperApp()) return false;
    }
    return true;
}

void FepperResumeQueue() {
    FILE* file = nullptr;
    if (!FepperQueueLoad(&file)) return;
    FepperSeveralProcesses = false;
    int32_t unfinished = 0;
    for (uint32_t i = 0; i < FepperQueueCount; ++i) {
        const FepperQueueEntry& entry = FepperQueueEntries[i];
        if (entry.state == kFepperJobDone) continue;
        ++unfinished;
        // One shared unfinished entry is enough to raise the cap for the whole queue.
        if ((entry.flags & kFepperJobShared) != 0) FepperSeveralProcesses = true;
    }
    FepperQueueSave(file);
    if (unfinished != 0) FepperEnsureHelpers(unfinished);
}

void FepperQueueReset() {
    bool removed = false;
    // From the end, so that an entry that refuses to go (its input still loading) is passed only once.
    for (uint32_t i = FepListCount; i-- > 0;) {
        // A removal may shrink the list by more than one entry, so i is checked against the
        // current count again.
        if (i >= FepListCount || IsFinished(FepListEntries[i].fepperState)) continue;
        const uint32_t before = FepListCount;
        FepListRemoveFep(static_cast<int32_t>(i), kRemoveFepAtOnce, kRemoveFepKeepJobs, kRemoveFepWholeEntry,
                         kRemoveFepKeepFiles);
        removed = removed || FepListCount != before;
    }
    FILE* file = nullptr;
    if (FepperQueueLoad(&file)) {
        // A Fepper process still at work finds its entry missing at its next report, gets kGone
        // and stops its fep.
        FepperQueueCount = 0;
        FepperQueueResize();
        FepperQueueSave(file);
    }
    if (removed) FepListSave(nullptr, true);
}

bool FepperCancelAll() {
    // The queue is read once a second: a job that ended since the last read would still count as running,
    // and its finished Fep would be cancelled with the rest. Read it now before asking.
    if (FepperIsBusy()) FepperPollQueueNow();
    // Asked again because the poll may have found the last job ended; then no question appears.
    if (FepperIsBusy() &&
        AskYesNo(u"This will cancel all Fepping.\n\nDo you want to proceed?") != kAnswerYes) {
        return false;
    }
    FepperCancelSeparation();
    FepperSeparationJob = 0;
    FepperQueueReset();
    return true;
}

bool FepperCancelFep(int32_t fepIndex, bool ask) {
    const FepListEntry* entry = FepListEntryAt(fepIndex);
    if (entry == nullptr || IsFinished(entry->fepperState)) return false;
    if (ask && AskYesNo(u"This will cancel Fepping of this track.\n\nDo you want to proceed?") != kAnswerYes) {
        return false;
    }
    // Drops the jobs here, unlike FepperQueueReset, because no emptying of the queue follows.
    FepListRemoveFep(fepIndex, kRemoveFepThroughUnload, kRemoveFepDropJobs, kRemoveFepWholeEntry, kRemoveFepKeepFiles);
    return true;
}
