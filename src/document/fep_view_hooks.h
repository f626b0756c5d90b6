// The services a document's stored view and its activation use: the editing view's horizontal time zoom,
// scroll offset, largest scroll offset and visible width in pixels; the FepList's search by id, its
// document files, palette test, pruning and loading; the version of the project file read last and the
// timed status text; the view's frequency display and range, whether a Fep's video file exists, stopping
// playback, the stored time range and the video window's loop. The editor and the FepList keep them; the
// document declares them here and reaches them through FepView*; the shell installs the real services at
// start-up (SetFepViewHooks); a missing one has the harmless default its member names. Main thread.
#pragma once

#include <cstdint>

// The installed services; a null member falls back to the default written beside it.
struct FepViewHooks {
    // The view's time zoom: one second spans zoom x 32 pixels. Default: 4.0.
    float (*timeZoom)();
    // The view's horizontal scroll offset in pixels. Default: 0.
    float (*scrollOffset)();
    // The entry index and cut index (-1 for the Fep itself) of the document with the id. Default: both
    // -1 (none).
    void (*findById)(uint32_t id, int32_t* entry, int32_t* cut);
    // Sets the view's time zoom. Default: nothing.
    void (*setTimeZoom)(float zoom);
    // Sets the view's horizontal scroll offset in pixels. Default: nothing.
    void (*setScrollOffset)(float pixels);
    // The largest horizontal scroll offset the view allows. Default: the largest float.
    float (*scrollOffsetMax)();
    // The width in pixels the view shows of the track. Default: 0.
    float (*visibleWidth)();
    // Whether the entry's project file exists. Default: true.
    bool (*documentFileExists)(int32_t fep);
    // Removes every finished, unloaded entry whose project file is gone. Default: nothing.
    void (*pruneMissingFeps)();
    // Whether the entry is a Sound Palette by its name. Default: false.
    bool (*isPalette)(int32_t fep);
    // Loads the entry's document when needed; false when it could not be loaded. Default: true
    // (nothing is loaded; an entry without a track stays without one).
    bool (*ensureLoaded)(int32_t fep);
    // The format version of the project file read last, and setting it back to 0 before a load.
    // Default: 0x7fffffff (a current version) and nothing.
    int32_t (*loadedFormatVersion)();
    void (*clearLoadedFormatVersion)();
    // Shows a status text for a while. Default: nothing.
    void (*showTimedStatus)(const char* text);
    // Whether the view shows frequencies (display mode 64). Default: false.
    bool (*frequencyMode)();
    // The view's default lowest and highest frequency (Hz). Default: 20 and 4434.
    void (*defaultFrequencyRange)(float* low, float* high);
    // Shows the frequency range (Hz) in the view, its pitch bounds following. Default: nothing.
    void (*setFrequencyRange)(float low, float high);
    // Flushes the view's pitch-column cache. Default: nothing.
    void (*flushPitchColumns)();
    // Whether the video file of the Fep with the id exists. Default: false.
    bool (*videoFileExists)(uint32_t fepId);
    // Stops playback and recording when something plays or records. Default: nothing.
    void (*stopPlayback)();
    // The current document's stored selected time range; (-1, -1) none. Default: (-1, -1).
    void (*storedTimeRange)(float* start, float* end);
    // Loops the video window over [start, start + duration] seconds. Default: nothing.
    void (*loopVideo)(float start, float duration);
};

// Installs the services (null members take their defaults) and returns the ones they replace.
// Start-up, main thread.
FepViewHooks SetFepViewHooks(FepViewHooks hooks);

// Calls of the installed services, each with its default when none is installed.
float FepViewTimeZoom();
float FepViewScrollOffset();
void FepViewFindById(uint32_t id, int32_t* entry, int32_t* cut);
void FepViewSetTimeZoom(float zoom);
void FepViewSetScrollOffset(float pixels);
float FepViewScrollOffsetMax();
float FepViewVisibleWidth();
bool FepViewDocumentFileExists(int32_t fep);
void FepViewPruneMissingFeps();
bool FepViewIsPalette(int32_t fep);
bool FepViewEnsureLoaded(int32_t fep);
int32_t FepViewLoadedFormatVersion();
void FepViewClearLoadedFormatVersion();
void FepViewShowTimedStatus(const char* text);
bool FepViewFrequencyMode();
void FepViewDefaultFrequencyRange(float* low, float* high);
void FepViewSetFrequencyRange(float low, float high);
void FepViewFlushPitchColumns();
bool FepViewVideoFileExists(uint32_t fepId);
void FepViewStopPlayback();
void FepViewStoredTimeRange(float* start, float* end);
void FepViewLoopVideo(float start, float duration);
