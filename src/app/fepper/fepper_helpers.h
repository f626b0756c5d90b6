// Keeping the right number of Fepper processes running while the queue has work, and the commands that
// reset or cancel fepping: the Fepper side of start-up, of the cancel command and of removing an
// unfinished Fep. Relies on the queue file (fepper_queue_file.h), the helper processes
// (engine/fepper/fepper_processes.h), the options and the FepList. Main thread, except
// FepperEnsureHelpers, which off the main thread only records its request.
#pragma once

#include <atomic>
#include <cstdint>

// Fepper processes asked for off the main thread; 0 when none is pending. The idle pump starts them.
extern std::atomic<int32_t> FepperProcessRequest;

// How many Fepper processes should run for wanted jobs: min(wanted, max(1, min(L - 1, L / 2))) with L
// logical processors when several processes may share the work (FepperSeveralProcesses), else
// min(1, wanted).
int32_t FepperHelperTarget(int32_t wanted);

// Clears FepperProcessRequest, sets the analysis's per-section job count (2 with several processes,
// else 1), and starts Fepper processes one at a time until FepperHelperTarget (wanted) run, stopping at
// the first start that fails. True when every needed start succeeded. Off the main thread it only
// stores wanted in FepperProcessRequest and returns true.
bool FepperEnsureHelpers(int32_t wanted);

// At start-up, after FepperQueueReset: counts the queue entries that are not exactly 100, turns the
// several-processes option on when any of them lets several processes share the work, and starts
// processes for them.
void FepperResumeQueue();


// Removes every unfinished FepList entry, empties the queue file (when it can be locked) and saves the
// FepList when anything was removed.
void FepperQueueReset();

// The cancel-all command: when fepping is busy, asks "This will cancel all Fepping..." (No: false);
// cancels the running pre-separation and forgets it, then FepperQueueReset. True when it cancelled.
bool FepperCancelAll();

// Removes the unfinished Fep fepIndex (-1: the current one) with its jobs; with ask, only after Yes to
// "This will cancel Fepping of this track...". False when the Fep is finished, missing or the user
// said No.
bool FepperCancelFep(int32_t fepIndex, bool ask);
