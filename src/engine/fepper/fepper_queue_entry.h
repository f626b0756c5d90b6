// The Fepper queue in memory: one FepperQueueEntry per job that a Fepper process is to fep (a whole
// source, or one separated stem of it), held in FepperQueueEntries while a load, change and save of
// the queue file runs (engine/fepper/fepper_queue_file.h). The block has no lock of its own: Korvo
// touches it on the main thread only, and each Fepper process has its own copy.
#pragma once

#include <cstdint>

// Units of the text fields, the terminator included.
constexpr int32_t kFepperPathCapacity = 1024;
constexpr int32_t kFepperCutNameCapacity = 128;

// Values of FepperQueueEntry::state besides the progress 0..99.
constexpr uint8_t kFepperJobQueued = 255;     // not yet taken by a Fepper process
constexpr uint8_t kFepperJobDone = 100;       // the project file is complete
constexpr uint8_t kFepperJobEnded = 101;      // finished early (asked to, or the fep failed)

// Bits of FepperQueueEntry::flags.
constexpr uint32_t kFepperJobMono = 0x1;           // mix the source down to mono
constexpr uint32_t kFepperJobFinishNow = 0x2;      // finish as soon as possible
constexpr uint32_t kFepperJobShared = 0x4;         // several Fepper processes may share the work
constexpr uint32_t kFepperJobKindShift = 4;        // bits 4..7: the single-instrument kind
constexpr uint32_t kFepperJobKindMask = 0xF0;
constexpr uint32_t kFepperJobFewerThreads = 0x100; // use fewer threads
constexpr uint32_t kFepperJobStem = 0x200;         // the source is a separated stem

// One job. Text fields are zero-terminated.
struct FepperQueueEntry {
    char16_t sourcePath[kFepperPathCapacity];      // the WAVE file to fep
    char16_t fepPath[kFepperPathCapacity];         // the project file the job writes
    char16_t cutName[kFepperCutNameCapacity];      // the FepCut a stem job becomes; empty for a whole Fep
    char16_t mutedVideoName[kFepperPathCapacity];  // the soundless video copy's file name; empty when none
    uint8_t state;                 // kFepperJobQueued, progress 0..99, kFepperJobDone or kFepperJobEnded
    uint32_t flags;                // the kFepperJob bits above
    int32_t workerValue;           // 0 when Korvo makes the entry; carried unchanged
    float startTime;               // seconds of the source to fep; -1 and -1: the whole file
    float endTime;
    int32_t jobParams[4];          // stem position << 20 (0 for a source job) x 3, then 10 or 30 or 0
    uint64_t reserved64;           // written as 0, ignored when read
    uint8_t sampleNumbers[3];      // the three 7-bit numbers of a rendered sample name; else 0
    uint16_t sampleValue;          // the 16-bit number of such a name; else 0
};

// The entries, one malloc-family block of exactly FepperQueueCount records (null when the count is 0).
extern FepperQueueEntry* FepperQueueEntries;
extern uint32_t FepperQueueCount;

// Makes the block fit FepperQueueCount: a count of 0 frees it (true); otherwise the block is grown or
// shrunk with realloc (malloc when there is none). False when memory runs out: the old block stays
// and the caller lowers the count again. Records beyond the old size are not initialised.
bool FepperQueueResize();

// Clears entry to zeros and gives it the values Korvo makes a job with: state queued, times -1 and -1,
// jobParams 0, 0, 0, 0.
void FepperQueueEntryInit(FepperQueueEntry* entry);

// Removes entry index (below FepperQueueCount), moving the later entries down one place and shrinking
// the block. Nothing for an index out of range.
void FepperQueueRemoveAt(uint32_t index);
