// The state of the one stem pre-separation that runs at a time: its handle, its Fep, the Feps queued for
// the next one, its input, its output folders, its progress and its done, failed and cancelled marks. The
// application's Fepper side starts and cancels the job (app/fepper/fepper_separation.h); the marks are
// written by the scripting module's thread while the external separation program reports, and read by
// the idle pump on the main thread; everything else is main-thread state.
#pragma once

#include <atomic>
#include <cstdint>

// The handle of the running pre-separation; 0 when none runs.
extern int32_t FepperSeparationJob;
// The Fep id of the running job's Fep; 0x7FFFFFFF when none.
extern uint32_t FepperSeparationFep;
// The Fep id whose four-stem or six-stem pre-separation starts at the next idle tick; 0x7FFFFFFF none.
extern uint32_t FepperQueuedFourStem;
extern uint32_t FepperQueuedSixStem;
// When one was queued (hundredths of a second); the start waits until the clock has passed it.
extern uint32_t FepperQueuedStamp;
// The WAVE file the next job separates.
extern char16_t FepperSeparationInput[1024];
// When the running job started (hundredths of a second).
extern uint32_t FepperSeparationStart;
// Progress 0..99 of the running job, and its marks.
extern std::atomic<int32_t> FepperSeparationProgress;
extern std::atomic<bool> FepperSeparationDone;
extern std::atomic<bool> FepperSeparationFailed;
extern std::atomic<bool> FepperSeparationCancelled;

// The folders the separation program writes the stems of the current four-stem and six-stem job to
// ("FepWaves/<model>/<input name>"); empty when none.
extern char16_t FepperFourStemFolder[1024];
extern char16_t FepperSixStemFolder[1024];
