// The services a document's stored view and its activation use: the editing view's horizontal time zoom,
// scroll offset, largest scroll offset and visible width in pixels; the FepList's search by id, its document
// files, palette test, pruning and loading; the version of the project file read last and the timed status
// text; the view's frequency display and range, whether a Fep's video file exists, stopping playback, the
// stored time range and the video window's opening, title, loop, seek and closing; and the services an
// activation refreshes: the input's busy test, the smooth scroll, the editor's transient state, the palette
// drag, the instruments panel's master row, the background image, the undo store's changed flag, the track's
// frequency range, the input-device layers, the side panels, the layer solo state and the pointer status. The
// editor and the FepList keep them; the document declares them here and reaches them through FepView*; the
// shell installs the real services at start-up (SetFepViewHooks); a missing one has the harmless default its
// member names. Main thread.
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
    // Shows the video frame at the time (seconds). Default: nothing.
    void (*seekVideo)(float seconds);
    // Closes the video window. Default: nothing.
    void (*closeVideo)();
    // Opens the video window on the video file of the Fep with the id, titled title. Default: nothing.
    void (*openVideo)(uint32_t fepId, const char16_t* title);
    // Titles the video window. Default: nothing.
    void (*titleVideo)(const char16_t* title);
    // Whether audio input is busy (loading, capture being processed, recording); the service shows
    // its own status text. Default: false.
    bool (*inputBusy)();
    // Stops live input into layers when it runs (and finishes it on the main task). Default: nothing.
    void (*stopLiveInputIfActive)();
    // Ends live input into layers when it runs, stopping its capture and its playback. Default: nothing.
    void (*stopLiveInput)();
    // Moves a running smooth scroll of the view one step on, and ends one where it is. Default: nothing.
    void (*smoothScrollStep)();
    void (*smoothScrollStop)();
    // Returns the editor's pointer interaction to idle, the current note included. Default: nothing.
    void (*resetTransientState)();
    // Ends a Sound Palette drag or hover. Default: nothing.
    void (*cancelPaletteDrag)();
    // Raises the master-row flag of the instruments panel. Default: nothing.
    void (*setInstrumentsMasterFlag)();
    // Makes the background image of the current track again. Default: nothing.
    void (*reloadBackground)();
    // Clears the changed-since-last-step flag of the track's undo history, when it has one. Default:
    // nothing.
    void (*clearUndoChangedFlag)(int32_t track);
    // Sets the analysis frequency range of the track from the view's pitch axis. Default: nothing.
    void (*setTrackFrequencyRange)(int32_t track);
    // Binds the current track's input layers to their input devices. Default: nothing.
    void (*syncInputDeviceLayers)();
    // Rebuilds the side panels. Default: nothing.
    void (*rebuildSidePanels)();
    // Recomputes the current track's layer solo state. Default: nothing.
    void (*updateLayerSolo)();
    // Sets the pointer's status text anew. Default: nothing.
    void (*refreshPointerStatus)();
    // Re-runs instrument recognition on the current track; called only while instrument training is on
    // (TimbreTrainingEnabled). Default: nothing.
    void (*rerunInstrumentRecognition)();
    // Loads the Feps that hold the sounds the current track uses. Default: nothing.
    void (*preloadTrackSounds)();
    // Starts a forced glide of the view to the horizontal scroll offset (pixels); the next scroll step
    // lands it. Default: the offset is set directly, held to scrollOffsetMax.
    void (*smoothScrollTo)(float pixels);
    // Marks the view's layout changed, so that the next frame lays the pitch axis out anew. Default:
    // nothing.
    void (*markLayoutChanged)();
    // Asks the input-layer panel and the Sounds panel to rebuild. Default: nothing.
    void (*rebuildInputAndSoundsPanels)();
    // Marks the current track's first layer for the instruments panel (its reveal mark). Default:
    // nothing.
    void (*markFirstLayer)();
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
void FepViewSeekVideo(float seconds);
void FepViewCloseVideo();
void FepViewOpenVideo(uint32_t fepId, const char16_t* title);
void FepViewTitleVideo(const char16_t* title);
bool FepViewInputBusy();
void FepViewStopLiveInputIfActive();
void FepViewStopLiveInput();
void FepViewSmoothScrollStep();
void FepViewSmoothScrollStop();
void FepViewResetTransientState();
void FepViewSmoothScrollTo(float pixels);
void FepViewMarkLayoutChanged();
void FepViewRebuildInputAndSoundsPanels();
void FepViewMarkFirstLayer();
void FepViewCancelPaletteDrag();
void FepViewSetInstrumentsMasterFlag();
void FepViewReloadBackground();
void FepViewClearUndoChangedFlag(int32_t track);
void FepViewSetTrackFrequencyRange(int32_t track);
void FepViewSyncInputDeviceLayers();
void FepViewRebuildSidePanels();
void FepViewUpdateLayerSolo();
void FepViewRefreshPointerStatus();
void FepViewRerunInstrumentRecognition();
void FepViewPreloadTrackSounds();
