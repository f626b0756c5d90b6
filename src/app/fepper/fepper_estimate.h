// The fepping time estimate: how long a source of a given length takes to fep with given options, split
// into its 11 parts (the two pre-separation models' set-up and run, then one Fepper job per stem), the
// number of sections a long source is pre-separated in (what is left of a queued Fep's estimate is
// FepperRemainingTime, engine/fepper/fepper_entry_fields.h).
// Reads the processor and memory figures of platform/system_info.h and the GPU memory of the options.
// All arithmetic is in 32-bit floats. Main thread (the options dialog, the queue and the pump).
#pragma once

#include <cstdint>

// The parts of an estimate, in seconds.
constexpr int32_t kFepperEstimateParts = 11;
enum FepperEstimatePart : int32_t {
    kFepperPartFourStemSetup = 0,  // per section
    kFepperPartFourStemModel = 1,
    kFepperPartSixStemSetup = 2,   // per section
    kFepperPartSixStemModel = 3,
    kFepperPartBass = 4,
    kFepperPartDrums = 5,
    kFepperPartOther = 6,
    kFepperPartGuitar = 7,
    kFepperPartPiano = 8,
    kFepperPartWideFew = 9,
    kFepperPartVoice = 10,
};

// How many sections a source of the given length is pre-separated in: a section of 30, 15 or 8
// minutes by installed memory on the CPU (31 GB and more, 15 to 30, less), and on the GPU 30, 20, 10, 8
// or 4 minutes by GPU memory, capped by installed memory below 55 GB; then trunc(minutes / length +
// 0.95) held to 1..32.
int32_t FepperSectionCount(uint32_t word, float minutes);
// The same for FepList entry fepIndex, from its option word and stored duration; 1 for a bad index.
int32_t FepperEntrySectionCount(int32_t fepIndex);

// How much the separation program's parallel jobs shorten its run: 1.0, 0.53, 0.39, 0.3 for 1, 2, 3,
// 4 or more jobs (FepperDemucsJobs).
float FepperJobsFactor();

// The estimate in seconds for a source of minutes minutes (0: per minute of audio) with option word
// (0: the current options, FepperOptionWord). parts, when not null, receives the 11 parts (room for
// kFepperEstimateParts). The result is sections x the set-up parts + the model parts + the stem parts.
float FepperEstimateTime(uint32_t word, float* parts, float minutes);


// Minutes of audio waiting in the open-file queue, each item's duration clipped to the options' time
// range (an end below 0 stands for the item's end).
float FepperPendingMinutes();
