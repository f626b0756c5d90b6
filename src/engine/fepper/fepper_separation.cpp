// The pre-separation job state (see fepper_separation.h).
#include "engine/fepper/fepper_separation.h"

#include <algorithm>

#include "platform/system_info.h"

// Defines the pre-separation state with its idle values; the marks are atomics, so one thread can
// set them while another reads them without a lock.
int32_t FepperSeparationJob = 0;
uint32_t FepperSeparationFep = 0x7FFFFFFF;
uint32_t FepperQueuedFourStem = 0x7FFFFFFF;
uint32_t FepperQueuedSixStem = 0x7FFFFFFF;
uint32_t FepperQueuedStamp = 0;
char16_t FepperSeparationInput[1024] = {};
uint32_t FepperSeparationStart = 0;
std::atomic<int32_t> FepperSeparationProgress{0};
std::atomic<bool> FepperSeparationDone{false};
std::atomic<bool> FepperSeparationFailed{false};
std::atomic<bool> FepperSeparationCancelled{false};

// The inner min caps before the outer max raises: 16 processors give 14, cut to 4; 5 give 3; 2
// give 0, raised to 1.
int32_t FepperDemucsJobs() { return std::max(1, std::min(4, LogicalCPUCount - 2)); }

bool FepperStartSeparation(const char16_t* /*input*/, uint32_t /*fepId*/, int32_t /*stems*/) {
    return FepperSeparationJob != 0;
}

void FepperCancelSeparation() { FepperSeparationCancelled.store(true); }

const char16_t* FepperSplitIntoSections(const char16_t* /*sourcePath*/, int32_t /*count*/) { return nullptr; }
