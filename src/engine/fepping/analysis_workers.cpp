// The analysis workers and their run (see analysis_workers.h). Relies on the block state and run set-up
// (engine/analysis/block_state.h), the mode settings, the section table, the slice store's block store
// (block_slice_store.h), the thread budget and the platform's tasks, mutexes and message boxes.
#include "engine/fepping/analysis_workers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/message_by_key.h"
#include "document/notes/note_record.h"
#include "document/notes/slice_store.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/block_analysis.h"
#include "engine/analysis/block_state.h"
#include "engine/analysis/group_ids.h"
#include "engine/fepper/fepper_thread_budget.h"
#include "engine/fepping/analysis_modes.h"
#include "engine/fepping/block_slice_store.h"
#include "engine/fepping/engine_mutexes.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping/run_note_ids.h"
#include "engine/fepping/run_settings.h"
#include "engine/fepping/section_plan.h"
#include "engine/fepping/wake_signal.h"
#include "engine/fepping_options.h"
#include "platform/editor_setting_values.h"
#include "platform/main_queue.h"
#include "platform/system_info.h"

DLWorkerBlock** DLWorkerTable = nullptr;
uint32_t DLWorkerCount = 0;
uint32_t DLMemoryWorkerLimit = kMaxWorkers;

namespace {

constexpr uint32_t kWorkerWeight = 100;

// The block's analysis on the worker's state: its hand-over record, the per-block resets and the
// per-frame passes (engine/analysis/block_analysis.h).
void AnalyseBlock(DLBlockState* state) { DLAnalyseBlockFrames(state); }

// Collects the block's frame groups and stores them as slices, then releases the block's shared state.
void StoreBlock(DLBlockState* state, int32_t fromFrame, int32_t toFrame) {
    DLCollectFrameGroups(state, fromFrame, toFrame);
    {
        MutexGuard guard(&SliceStoreMutex);
        DLStoreBlockSlices(state, fromFrame, toFrame);
    }
    DLBlockStateRelease(state);
}

void SetState(DLWorkerBlock* record, uint32_t state) {
    {
        MutexGuard guard(&WorkerMutex);
        record->state = state;
    }
    DLWorkerWake.Notify();
}

// Waits until the block's turn to store has come: every earlier block of its section (or of the
// capture road) is stored. False when a stop came first, so a block abandoned by a stop never leaves
// its successor waiting.
bool WaitForStoreTurn(DLWorkerBlock* record, int32_t block, int32_t section) {
    for (;;) {
        const uint64_t ticket = DLWorkerWake.Ticket();
        {
            MutexGuard workers(&WorkerMutex);
            if (record->state == kWorkerStopRequested || record->state == kWorkerStopped) return false;
            MutexGuard sections(&SectionMutex);
            const int32_t stored = section >= 0 ? DLSections[section].nextStore : DLBlockRoadCounter;
            if (block <= stored) return true;
        }
        if (FeppingStopRequested.load() != 0) return false;
        DLWorkerWake.WaitAfter(ticket, kFeppingWaitLimitMs);
    }
}

// The frames of the block that this block stores, in block-state frames: the block shifted back by
// half a block, with the run's (and each section's) ends adjusted so neighbouring sections meet on one
// seam frame.
void StoreRange(const DLBlockState* state, int32_t* fromFrame, int32_t* toFrame) {
    const int32_t half = static_cast<int32_t>(state->run.blockFrames / 2);
    const int32_t first = static_cast<int32_t>(state->firstFrame);
    int32_t from = first - (state->block != state->firstBlock ? half : 0);
    int32_t to = state->endFrame - (state->last != 0 ? 0 : half);
    if (state->section >= 0) {
        if (state->section != 0 && state->block == state->firstBlock) from = first + half;
        if (state->last != 0 && state->section < static_cast<int32_t>(DLSectionCount) - 1) {
            to = state->endFrame - half + 1;
        }
    }
    *fromFrame = from;
    *toFrame = to;
}

// The loop of a worker whose block state is ready; returns when it is to stop.
void WorkBlocks(DLWorkerBlock* record, DLBlockState* state) {
    for (;;) {
        const uint64_t ticket = DLWorkerWake.Ticket();
        uint32_t seen;
        {
            MutexGuard guard(&WorkerMutex);
            seen = record->state;
            if (seen == kWorkerHandedOver) record->state = kWorkerAnalysing;
        }
        if (seen != kWorkerHandedOver) {
            // A stop asked for leaves at once: the worker's release then overlaps the others' work.
            if (seen == kWorkerStopRequested || seen == kWorkerStopped) return;
            DLWorkerWake.WaitAfter(ticket, kFeppingWaitLimitMs);
            if ((seen == kWorkerIdle || seen == kWorkerAnalysing) && FeppingStopRequested.load() == 0) continue;
            return;
        }
        if (FeppingStopRequested.load() != 0) return;
        {
            // One worker applies a pending mode to the run's record; every worker reads the run through
            // its copy, never through the published views.
            MutexGuard guard(&WorkerMutex);
            const uint16_t pending = pendingMode.exchange(kNoPendingMode);
            if (pending != kNoPendingMode) {
                DLApplyAnalysisMode(&DLWorkerRun, pending);
                DLPublishRunSettings(DLWorkerRun);
            }
            state->run = DLWorkerRun;
        }
        DLWorkerTakeBlock(state, record);
        DLBlockWork.analyse(state);
        if (!WaitForStoreTurn(record, state->block, state->section)) return;
        int32_t from = 0;
        int32_t to = 0;
        StoreRange(state, &from, &to);
        DLBlockWork.store(state, from, to);
        bool goOn = false;
        {
            MutexGuard workers(&WorkerMutex);
            MutexGuard sections(&SectionMutex);
            if (state->section >= 0) DLSections[state->section].nextStore += 1;
            else DLBlockRoadCounter += 1;
            if (record->state == kWorkerAnalysing) {
                goOn = true;
                record->state = kWorkerIdle;
                if (state->section >= 0) DLSections[state->section].activeWorkers -= 1;
            }
        }
        // The next block's store turn, a free place in the section and an idle worker.
        DLWorkerWake.Notify();
        if (!goOn) return;
    }
}

void FreeChannels(float* channels[3]) {
    for (int c = 0; c < 3; ++c) {
        std::free(channels[c]);
        channels[c] = nullptr;
    }
}

// The channel buffers given back by the workers in this run, each at least DLBlockBufferSamples
// floats; emptied (and freed) when the run ends. Guarded by its own lock, taken with no other held.
std::mutex spareChannelsMutex;
std::vector<float*> spareChannels;
// Spare buffers kept: the feed takes three a block and a worker gives them back as soon as it has
// copied them, so a few blocks' worth cover it. A road that allocates its own (the capture road) would
// otherwise pile up every block's buffers until the run ends.
constexpr size_t kMaxSpareChannels = 12;

void GiveBackChannels(float* channels[3]) {
    std::lock_guard<std::mutex> guard(spareChannelsMutex);
    for (int c = 0; c < 3; ++c) {
        if (channels[c] == nullptr) continue;
        if (spareChannels.size() < kMaxSpareChannels) {
            spareChannels.push_back(channels[c]);
        } else {
            std::free(channels[c]);
        }
        channels[c] = nullptr;
    }
}

void FreeSpareChannels() {
    std::lock_guard<std::mutex> guard(spareChannelsMutex);
    for (float* buffer : spareChannels) std::free(buffer);
    spareChannels.clear();
    spareChannels.shrink_to_fit();
}

// A file fep's blocks take their group ids from ranges of their own and have their stores' notes
// recorded (engine/fepping/run_note_ids.h); the capture road's take from the process-wide counter.
void StartGroupIdRanges(bool sectioned) {
    DLStartRunNoteIds();
    if (!sectioned) {
        DLEndRunGroupIds();
        return;
    }
    std::vector<uint32_t> sectionBlocks;
    MutexGuard guard(&SectionMutex);
    for (uint32_t s = 0; s < DLSectionCount; ++s) {
        sectionBlocks.push_back(static_cast<uint32_t>(std::max(0, DLSections[s].endBlock - DLSections[s].firstBlock)));
    }
    DLStartRunGroupIds(sectionBlocks);
}

}  // namespace

const DLBlockWorkFunctions kStandardBlockWork = {AnalyseBlock, StoreBlock, DLWorkerContextInitForRun,
                                                 DLWorkerContextFree};
DLBlockWorkFunctions DLBlockWork = kStandardBlockWork;

bool DLAnalysisStart(bool sectioned, bool prepareOnly) {
    DLEngineMutexesInit();
    // The geometry and analysed range first: the mode's fundamental range follows the analysed range.
    DLRunSettingsTakeGeometry(&DLCurrentRun);
    DLSetAnalysisMode(FepAnalysisMode, false);
    if (!sectioned) {
        MutexGuard guard(&SectionMutex);
        DLBlockRoadCounter = 0;
    }
    StartGroupIdRanges(sectioned);
    DLAnalysisSetRunConstants(DLCurrentRun);
    if (prepareOnly) return true;
    // Buffers of an earlier run may be of another length.
    FreeSpareChannels();
    DLAnalysisSetupRunSpectra();

    const uint32_t sections = sectioned ? std::max<uint32_t>(1, DLSectionCount) : 1;
    // A sectioned run keeps the plan's limit; the capture road has one section of two workers.
    if (!sectioned) DLPerSectionLimit = 2;
    const uint32_t count = std::min({DLPerSectionLimit * sections, FepperThreadBudget(FepQueued, DLSettings.reduceThreads, 0),
                                     kMaxWorkers});
    MutexGuard guard(&WorkerMutex);
    // The run's own record: its workers analyse by it, whatever is published after it.
    DLWorkerRun = DLCurrentRun;
    DLWorkerTable = new (std::nothrow) DLWorkerBlock*[count]();
    if (DLWorkerTable == nullptr) {
        DLWorkerCount = 0;
        return true;
    }
    DLWorkerCount = count;
    for (uint32_t i = 0; i < count; ++i) {
        DLWorkerBlock* record = new (std::nothrow) DLWorkerBlock();
        DLWorkerTable[i] = record;
        if (record == nullptr) continue;
        CreateTask(&record->task, DLAnalysisWorker, record, nullptr, false, kWorkerWeight);
        if (record->task.taskId == 0) {
            record->state = kWorkerStopped;
            record->initFailed = 1;
        }
    }
    return true;
}

void DLAnalysisWorker(void* parameter) {
    DLWorkerBlock* record = static_cast<DLWorkerBlock*>(parameter);
    DLBlockState* state = new (std::nothrow) DLBlockState();
    if (state != nullptr) {
        // The worker's state is made for its run's own record, whatever is published meanwhile.
        MutexGuard guard(&WorkerMutex);
        state->run = DLWorkerRun;
    }
    if (state == nullptr || !DLBlockWork.prepare(state)) {
        delete state;
        {
            MutexGuard guard(&WorkerMutex);
            record->initFailed = 1;
            record->state = kWorkerStopped;
        }
        DLWorkerWake.Notify();
        return;
    }
    {
        MutexGuard guard(&WorkerMutex);
        if (record->state != kWorkerStopRequested && record->state != kWorkerStopped) record->state = kWorkerIdle;
    }
    DLWorkerWake.Notify();
    WorkBlocks(record, state);
    DLBlockWork.release(state);
    delete state;
    SetState(record, kWorkerStopped);
}

void DLWorkerTakeBlock(DLBlockState* state, DLWorkerBlock* record) {
    state->block = record->block;
    state->firstBlock = record->firstBlock;
    state->section = record->section;
    state->startFrame = record->startFrame;
    state->firstFrame = record->lead;
    state->endFrame = static_cast<int32_t>(record->endFrame);
    state->last = record->last;
    DLBeginBlockGroupIds(state);
    const uint32_t channels = std::min<uint32_t>(state->run.channelGroups >= 3 ? 3 : 1, state->channelGroupCount);
    for (uint32_t c = 0; c < 3; ++c) {
        float* input = state->bandSignals[c].slots[0];
        if (c < channels && input != nullptr) {
            if (record->channels[c] != nullptr) {
                std::memcpy(input, record->channels[c], sizeof(float) * DLBlockBufferSamples);
            } else {
                std::memset(input, 0, sizeof(float) * DLBlockBufferSamples);
            }
        }
    }
    GiveBackChannels(record->channels);
    state->fundamentalMin = state->run.fundamentalMin;
    state->fundamentalMax = state->run.fundamentalMax;
    state->choiceFrequencyMax = state->run.choiceFrequencyMax;
}

bool DLAssignBlockToWorker(float* channels[3], uint32_t startFrame, int32_t firstBlock, int32_t block, bool last,
                           int32_t section) {
    for (;;) {
        const uint64_t ticket = DLWorkerWake.Ticket();
        bool allStopping = true;
        bool allFailed = true;
        {
            MutexGuard guard(&WorkerMutex);
            for (uint32_t i = 0; i < DLWorkerCount; ++i) {
                DLWorkerBlock* record = DLWorkerTable[i];
                if (record == nullptr) continue;
                if (record->initFailed == 0) allFailed = false;
                if (record->state != kWorkerStopRequested && record->state != kWorkerStopped) allStopping = false;
                if (record->task.taskId == 0 || record->state != kWorkerIdle) continue;
                for (int c = 0; c < 3; ++c) {
                    record->channels[c] = channels[c];
                    channels[c] = nullptr;
                }
                record->lead = DLWorkerRun.overlapFrames;
                record->endFrame = DLWorkerRun.blockFrames + DLWorkerRun.overlapFrames;
                record->startFrame = startFrame;
                record->block = block;
                record->firstBlock = firstBlock;
                record->section = section;
                record->last = last ? 1 : 0;
                record->state = kWorkerHandedOver;
                guard.Release();
                DLWorkerWake.Notify();
                return true;
            }
        }
        if (allStopping) {
            FreeChannels(channels);
            return !allFailed;
        }
        DLWorkerWake.WaitAfter(ticket, kFeppingWaitLimitMs);
        if (FeppingStopRequested.load() != 0) {
            FreeChannels(channels);
            return true;
        }
    }
}

void DLStopWorkers() {
    {
        MutexGuard guard(&WorkerMutex);
        for (uint32_t i = 0; i < DLWorkerCount; ++i) {
            DLWorkerBlock* record = DLWorkerTable[i];
            if (record == nullptr) continue;
            if (record->state != kWorkerStopRequested && record->state != kWorkerStopped) {
                record->state = kWorkerStopRequested;
            }
        }
    }
    DLWorkerWake.Notify();
}

bool DLWaitWorkersStopped(uint32_t timeOutMs) {
    const uint32_t firstTick = GetTickCountLow32();
    for (;;) {
        const uint64_t ticket = DLWorkerWake.Ticket();
        {
            MutexGuard guard(&WorkerMutex);
            bool allStopped = true;
            for (uint32_t i = 0; i < DLWorkerCount; ++i) {
                if (DLWorkerTable[i] != nullptr && DLWorkerTable[i]->state != kWorkerStopped) allStopped = false;
            }
            if (allStopped) return true;
        }
        const uint32_t waited = TickDifferenceMs(firstTick, GetTickCountLow32());
        if (waited >= timeOutMs) return false;
        DLWorkerWake.WaitAfter(ticket, std::min<int64_t>(kFeppingWaitLimitMs, timeOutMs - waited));
    }
}

void DLAnalysisFinish() {
    if (FeppingStopRequested.load() == 0) {
        for (;;) {
            const uint64_t ticket = DLWorkerWake.Ticket();
            bool busy = false;
            bool stopped = false;
            {
                // No block is handed out any more: a worker that is idle now stays idle, so it is
                // stopped at once and frees its tables while the others still analyse, rather than
                // all of them together once the last block is stored.
                MutexGuard guard(&WorkerMutex);
                for (uint32_t i = 0; i < DLWorkerCount; ++i) {
                    DLWorkerBlock* record = DLWorkerTable[i];
                    if (record == nullptr) continue;
                    if (record->state == kWorkerHandedOver || record->state == kWorkerAnalysing) busy = true;
                    if (record->state == kWorkerIdle) {
                        record->state = kWorkerStopRequested;
                        stopped = true;
                    }
                }
            }
            if (stopped) DLWorkerWake.Notify();
            if (!busy) break;
            DLWorkerWake.WaitAfter(ticket, kFeppingWaitLimitMs);
        }
    }
    DLStopWorkers();
    while (!DLWaitWorkersStopped(0x7fffffff)) {
    }
    {
        MutexGuard guard(&WorkerMutex);
        for (uint32_t i = 0; i < DLWorkerCount; ++i) {
            DLWorkerBlock* record = DLWorkerTable[i];
            if (record == nullptr) continue;
            FreeChannels(record->channels);
            delete record;
        }
        delete[] DLWorkerTable;
        DLWorkerTable = nullptr;
        DLWorkerCount = 0;
    }
    FreeSpareChannels();
    DLBlockStateRelease(nullptr);
    DLAnalysisFreeRunTables();
}

float* DLTakeChannelBuffer() {
    {
        std::lock_guard<std::mutex> guard(spareChannelsMutex);
        if (!spareChannels.empty()) {
            float* buffer = spareChannels.back();
            spareChannels.pop_back();
            return buffer;
        }
    }
    return static_cast<float*>(std::malloc(sizeof(float) * std::max<uint32_t>(1, DLBlockBufferSamples)));
}

uint32_t DLWorkerBudget() {
    return std::min<uint32_t>(kMaxWorkers, FepperThreadBudget(FepQueued, DLSettings.reduceThreads, 0));
}

namespace {

// Shows "MGS_DLcoreramreq" with its figures. Off the main thread the message is handed to the
// main-thread queue, so the fepping task's report of a failed start still reaches the user.
void ReportCoreRam(uint32_t workers, uint32_t limit, int64_t perWorker) {
    const DLCoreRamFigures f = DLCoreRamMessageFigures(workers, limit, perWorker);
    if (IsMainTask()) {
        ShowMessageByKey(0, "MGS_DLcoreramreq", f.needGb, f.installedGb, f.sharePercent, f.processors);
        return;
    }
    PostToMainQueue([f] {
        ShowMessageByKey(0, "MGS_DLcoreramreq", f.needGb, f.installedGb, f.sharePercent, f.processors);
    });
}

}  // namespace

DLCoreRamFigures DLCoreRamMessageFigures(uint32_t workers, uint32_t limit, int64_t perWorkerMB) {
    const int64_t need = 2048 + static_cast<int64_t>(workers) * perWorkerMB;
    DLCoreRamFigures figures;
    figures.needGb = static_cast<int32_t>(((need / 1024) + 3) & ~static_cast<int64_t>(3));
    figures.installedGb = (InstalledMemoryMB + 1023) / 1024;
    figures.sharePercent = workers > 0 ? static_cast<int32_t>(std::min(100.0, limit * 100.0 / workers + 0.5)) : 0;
    figures.processors = LogicalCPUCount;
    return figures;
}

void DLShowCoreRamMessage(uint32_t workers, uint32_t limit) { ReportCoreRam(workers, limit, 460); }

void DLAnalysisCheckMemory(bool show, bool lowFootprint) {
    const int64_t perWorker = lowFootprint ? 320 : 460;
    const uint32_t workers = DLWorkerBudget();
    const int64_t need = 2048 + static_cast<int64_t>(workers) * perWorker;
    DLMemoryWorkerLimit = kMaxWorkers;
    if (static_cast<int64_t>(InstalledMemoryMB) * 110 / 100 >= need) return;
    DLMemoryWorkerLimit = static_cast<uint32_t>(std::max<int64_t>(1, (InstalledMemoryMB - 2048) / perWorker));
    if (show) ReportCoreRam(workers, DLMemoryWorkerLimit, perWorker);
}

float DLHarmonicWeight() { return 1.0f; }
