// The services the data model's document code reaches above it: the FepList's pruning; the video window's
// seek; the input's busy test and live input; and making a document current (app/activation/). The FepList,
// the input and the application keep them; every program's composition root installs the real services at
// start-up (SetFepViewHooks), and a call of a missing one stops the program. Main thread.
#pragma once

#include <cstdint>

// The installed services.
struct FepViewHooks {
    // Removes every finished, unloaded entry whose project file is gone.
    void (*pruneMissingFeps)();
    // Shows the video frame at the time (seconds).
    void (*seekVideo)(float seconds);
    // Whether audio input is busy (loading, capture being processed, recording); the service shows
    // its own status text.
    bool (*inputBusy)();
    // Stops live input into layers when it runs (and finishes it on the main task).
    void (*stopLiveInputIfActive)();
    // Makes the document current (app/activation/fep_activation.h's FepActivate), for the data model's
    // callers that open a document: a new Fep, a deleted current FepCut's Fep, a finished Fep.
    void (*activate)(int32_t fep, int32_t cutNumber, int32_t keepSelection);
};

// Installs the services and returns the ones they replace.
// Start-up, main thread.
FepViewHooks SetFepViewHooks(FepViewHooks hooks);

// Calls of the installed services; each stops the program when its service is not installed.
void FepViewPruneMissingFeps();
void FepViewSeekVideo(float seconds);
bool FepViewInputBusy();
void FepViewStopLiveInputIfActive();
void FepViewActivate(int32_t fep, int32_t cutNumber, int32_t keepSelection);
