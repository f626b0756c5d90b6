// The stem pre-separation job: the state of the one pre-separation that runs at a time (its handle, its
// Fep, the Feps queued for the next one, its progress, done, failed and cancelled marks) and the calls
// that start, cancel and cut up its input. The marks are written by the scripting module's thread while
// the external separation program reports, and read by the idle pump on the main thread.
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

// Jobs the separation program runs at once: max(1, min(4, L - 2)) with L logical processors.
int32_t FepperDemucsJobs();

// Starts the pre-separation of the Fep fepId's input with the four-stem (stems 4) or six-stem (6)
// model; true when a job runs afterwards.
// Interim: the separation program is not driven yet; nothing starts (true only while a job runs).
bool FepperStartSeparation(const char16_t* input, uint32_t fepId, int32_t stems);

// Sets FepperSeparationCancelled and asks the scripting side to cancel the running job.
// Interim: only the cancelled mark is set; no job can be running to cancel.
void FepperCancelSeparation();

// Cuts the WAVE file at sourcePath into count sections and returns the sections' base name ("section.wav"
// in the sections folder), or null when the file could not be cut.
// Interim: sections are not cut yet; the answer is always null.
const char16_t* FepperSplitIntoSections(const char16_t* sourcePath, int32_t count);
