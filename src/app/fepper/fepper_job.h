// What a Fepper process does: it takes a queued job from the queue file under the lock, feps the job's
// source (within its time range, honouring its flags) into the job's project file on the engine's
// fepping task, writes its progress 0..99 into the job's state while it works and 100 once the project
// file is complete (101 when it finished early or failed), and ends when nothing is queued. It writes
// only the queue file and its project files; its temporary files (track waves, 16-bit copies) live in a
// folder of its own, so no two processes share a track's temporary file names. Main thread of the
// Fepper process.
#pragma once

#include <cstdint>
#include <string>

#include "engine/fepper/fepper_queue_entry.h"

// The job a Fepper process works on, as taken from the queue.
struct FepperJob {
    char16_t sourcePath[kFepperPathCapacity];
    char16_t fepPath[kFepperPathCapacity];
    char16_t cutName[kFepperCutNameCapacity];
    uint32_t flags;
    float startTime;
    float endTime;
};

// What the queue says about a job in progress.
enum class FepperJobNews {
    kGoesOn,     // keep working
    kFinishNow,  // the finish-now flag is set: end as soon as possible
    kGone,       // the job left the queue (its Fep was cancelled): stop, write nothing more
};

// Milliseconds between two progress reports of a running job.
constexpr int32_t kFepperReportPeriodMs = 500;

// Takes the first queued job (state 255) in one load, change and save of the queue: its state becomes 0
// so no other process takes it. False when none is queued or the queue cannot be loaded.
bool FepperTakeJob(FepperJob* job);

// Writes state into the job's queue entry (the unfinished entry with the job's project file, source and
// cut name) in one load, change and save. A queue that stays locked is left alone (kGoesOn: the next
// report tries again).
FepperJobNews FepperReportJobState(const FepperJob& job, uint8_t state);

// Feps the job into a new track, reporting progress every kFepperReportPeriodMs, saves the project file
// and reports the final state, then empties the track table. Returns the state reported last: 100 when the
// project file is complete, 101 when the fep ended early or failed, or -1 when the job went away.
int32_t FepperRunJob(const FepperJob& job);

// Gives the process its own folder for temporary files (inside the temporary folder), while the queue
// file stays the shared folder's. Returns the folder's path (UTF-8), empty when it could not be made.
// Called once at start, after InitFolderGlobals.
std::string FepperUsePrivateFolder();

// The whole process: sets up the engine, works off jobs until none is queued, removes its folder.
// Returns the process's exit code (0).
int FepperProcessMain();
