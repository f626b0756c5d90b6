// The pre-separation job's state (see fepper_separation_state.h): no job, nothing queued at start.
#include "engine/fepper/fepper_separation_state.h"

// Holds the pre-separation job's globals as plain definitions without logic. The job handle uses 0
// for none while the three Fep ids use 0x7FFFFFFF, so the two kinds need different tests.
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
char16_t FepperFourStemFolder[1024] = {};
char16_t FepperSixStemFolder[1024] = {};
