// The services the data model's document code reaches above it: the editing view's horizontal time zoom
// and scroll offset; the FepList's pruning; the video
// window's seek and title; the input's busy test and live input; the instruments panel's master row and
// first-layer mark; and making a document current (app/activation/). The editor, the FepList and the
// application keep them; every program's composition root installs the real services at start-up
// (SetFepViewHooks), and a call of a missing one stops the program. Main thread.
#pragma once

#include <cstdint>

// The installed services.
struct FepViewHooks {
    // The view's time zoom: one second spans zoom x 32 pixels.
    float (*timeZoom)();
    // The view's horizontal scroll offset in pixels.
    float (*scrollOffset)();
    // Removes every finished, unloaded entry whose project file is gone.
    void (*pruneMissingFeps)();
    // Shows the video frame at the time (seconds).
    void (*seekVideo)(float seconds);
    // Titles the video window.
    void (*titleVideo)(const char16_t* title);
    // Whether audio input is busy (loading, capture being processed, recording); the service shows
    // its own status text.
    bool (*inputBusy)();
    // Stops live input into layers when it runs (and finishes it on the main task).
    void (*stopLiveInputIfActive)();
    // Raises the master-row flag of the instruments panel.
    void (*setInstrumentsMasterFlag)();
    // Marks the current track's first layer for the instruments panel (its reveal mark).
    void (*markFirstLayer)();
    // Makes the document current (app/activation/fep_activation.h's FepActivate), for the data model's
    // callers that open a document: a new Fep, a deleted current FepCut's Fep, a finished Fep.
    void (*activate)(int32_t fep, int32_t cutNumber, int32_t keepSelection);
};

// Installs the services and returns the ones they replace.
// Start-up, main thread.
FepViewHooks SetFepViewHooks(FepViewHooks hooks);

// Calls of the installed services; each stops the program when its service is not installed.
float FepViewTimeZoom();
float FepViewScrollOffset();
void FepViewPruneMissingFeps();
void FepViewSeekVideo(float seconds);
void FepViewTitleVideo(const char16_t* title);
bool FepViewInputBusy();
void FepViewStopLiveInputIfActive();
void FepViewMarkFirstLayer();
void FepViewSetInstrumentsMasterFlag();
void FepViewActivate(int32_t fep, int32_t cutNumber, int32_t keepSelection);
