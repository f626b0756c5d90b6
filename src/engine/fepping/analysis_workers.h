// The analysis workers of a fep: DLAnalysisStart prepares a run and creates the workers; each worker
// (DLAnalysisWorker) keeps its own block state, analyses the blocks the feed hands it and stores them
// strictly in block order within a section (or the capture road); DLAnalysisFinish stops them and
// frees the run. Also the worker budget, the memory check that limits it, and the hand-over of a
// block to an idle worker.
// Locks: WorkerMutex guards the worker table and the control states, then SectionMutex the counters
// (engine_mutexes.h); a worker takes SliceStoreMutex alone to store. The given-back channel buffers
// have a lock of their own, taken with no other held. Waits sleep until DLWorkerWake
// (wake_signal.h) is notified of a change, looking again at least every 30 ms for a stop.
#pragma once

#include <cstdint>

#include "platform/task.h"

struct DLBlockState;

// Control states of a worker.
constexpr uint32_t kWorkerStarting = 0;
constexpr uint32_t kWorkerIdle = 1;
constexpr uint32_t kWorkerHandedOver = 2;
constexpr uint32_t kWorkerAnalysing = 3;
constexpr uint32_t kWorkerStopRequested = 4;
constexpr uint32_t kWorkerStopped = 5;

// Most workers a run creates.
constexpr uint32_t kMaxWorkers = 128;

// One worker's hand-over record, in the worker table. Every field is guarded by WorkerMutex.
struct DLWorkerBlock {
    TaskHandle task;       // the worker's task
    uint32_t state;        // control state (kWorker* above)
    float* channels[3];    // one per analysed channel, DLBlockBufferSamples floats (malloc-family);
                           // owned by the record until the worker takes them
    uint32_t lead;         // L: frames read before (and after) the block
    uint32_t endFrame;     // F + L
    uint32_t startFrame;   // run frame of the block's first frame
    int32_t block;         // block number
    int32_t firstBlock;    // first block of its section (0 on the capture road)
    int32_t section;       // section index, -1 on the capture road
    uint8_t last;          // last block of its section or of the run
    uint8_t initFailed;    // the worker could not set up its block state
};

extern DLWorkerBlock** DLWorkerTable;  // DLWorkerCount records, null between runs
extern uint32_t DLWorkerCount;
// Workers allowed by installed memory: 128 unless DLAnalysisCheckMemory found memory short.
extern uint32_t DLMemoryWorkerLimit;

// The work a worker runs on its own block state: set it up once for the run's record the worker put
// in state->run (false: the worker cannot work and stops), analyse each block (peaks, groups,
// tracks), then, in block order and within the store range [from, to), store the block's frames as
// slices, and release the state when the worker stops.
// Replaceable as a whole, for instance to run a slower analysis of one block or to refuse the set-up;
// set before a run starts, read by the workers without a lock.
struct DLBlockWorkFunctions {
    void (*analyse)(DLBlockState* state);
    void (*store)(DLBlockState* state, int32_t fromFrame, int32_t toFrame);
    bool (*prepare)(DLBlockState* state);
    void (*release)(DLBlockState* state);
};
extern DLBlockWorkFunctions DLBlockWork;
// The standard per-block work (what DLBlockWork holds at start).
extern const DLBlockWorkFunctions kStandardBlockWork;

// Prepares a run on the current track: applies FepAnalysisMode (fepping_options.h) as the mode, resets the block road counter
// when not sectioned, sets the run constants and publishes the run record with its geometry; unless
// prepareOnly, sets up the spectral state, the per-section limit, hands the record to the workers
// (DLWorkerRun, run_settings.h) and creates min(limit x sections (1 when not sectioned),
// FepperThreadBudget, 128) workers. Returns true. Fepping task or main thread, while no run is active.
bool DLAnalysisStart(bool sectioned, bool prepareOnly);

// A worker task's entry; parameter is its DLWorkerBlock.
void DLAnalysisWorker(void* parameter);

// Takes the block handed to the record into the state: positions, channel samples (the handed buffers
// are freed), last flag and the fundamental range of the state's run copy. Worker thread, state 3.
void DLWorkerTakeBlock(DLBlockState* state, DLWorkerBlock* record);

// A channel buffer for DLAssignBlockToWorker: at least DLBlockBufferSamples floats (malloc-family,
// contents undefined), one the workers gave back in this run when there is one, else a new one; null
// when memory runs out. A worker gives its block's buffers back once it has copied them, so the feed
// neither allocates nor first-touches fresh pages for each block. Any thread.
float* DLTakeChannelBuffer();

// Hands a block to the first idle worker: the channel buffers (taken over), lead, end frame, start
// frame, block, first block, section and last flag; its state becomes 2. Waits for a wake-up while none
// is idle. When every worker is stopping or stopped, or a stop was asked for, the buffers are freed
// and the block dropped: true. False (buffers freed) when no worker could ever set up its block state.
bool DLAssignBlockToWorker(float* channels[3], uint32_t startFrame, int32_t firstBlock, int32_t block, bool last,
                           int32_t section);

// Requests a stop (state 4) of every worker not already stopping or stopped.
void DLStopWorkers();
// Waits (wake-ups, at most 30 ms apart) until the worker table is empty or every worker is stopped:
// true, or false after timeOutMs.
bool DLWaitWorkersStopped(uint32_t timeOutMs);
// Ends a run once the feed has handed out its last block: unless a stop was asked for, waits until no
// worker has a block, stopping each worker as soon as it is idle (so it frees its state while the
// others still analyse); stops the rest, waits until all have stopped, frees the table, the given-back
// channel buffers and the run's shared state.
void DLAnalysisFinish();

// min(128, FepperThreadBudget(queued fep, "QD Fepper Reduce Threads")).
uint32_t DLWorkerBudget();
// Compares the memory the worker budget needs (2048 MB + 460 MB a worker, 320 MB with lowFootprint)
// with the installed memory; when installed x 1.1 falls short, DLMemoryWorkerLimit becomes max(1,
// (installed - 2048) / per worker) and, with show, "MGS_DLcoreramreq" tells the user. Start-up.
void DLAnalysisCheckMemory(bool show, bool lowFootprint);
// The four figures of "MGS_DLcoreramreq", in the message's order.
struct DLCoreRamFigures {
    int32_t needGb;        // memory the workers need, GB: (need MB / 1024 + 3) with the two low bits cleared
    int32_t installedGb;   // installed memory, GB, rounded up
    int32_t sharePercent;  // share of the workers the limit affords, 0..100, rounded
    int32_t processors;    // logical processors
};
// The figures for workers workers of perWorkerMB each (need = 2048 MB + workers x perWorkerMB) of which
// limit fit. Any thread.
DLCoreRamFigures DLCoreRamMessageFigures(uint32_t workers, uint32_t limit, int64_t perWorkerMB);
// Shows "MGS_DLcoreramreq" with four integers: the memory workers workers need in GB ((need / 1024 +
// 3) with the two low bits cleared), the installed memory in GB rounded up, the share of the workers
// that limit affords in percent (at most 100) and the logical processors. Off the main thread the
// message goes through the main-thread queue. Any thread.
void DLShowCoreRamMessage(uint32_t workers, uint32_t limit);

// The weight of a harmonic when weak top harmonics are trimmed: always 1.0.
float DLHarmonicWeight();
