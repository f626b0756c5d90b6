// The services of higher subsystems that the track commands call: the editor's drag and paste state
// and its current-track view, the transport and live input states, the undo store, rendering, the
// note image cache, the progress overlay and the bar-line detection. The document declares them here
// and calls them through TrackCommand*; the shell installs the real services at start-up
// (SetTrackCommandHooks); a missing one has the harmless default its member names.
// Main thread.
#pragma once

#include <cstdint>

// The installed services; a null member falls back to the default written beside it.
struct TrackCommandHooks {
    // Ends a running drag of the editing view: its action becomes 0 and pointer tracking stops.
    // Default: nothing.
    void (*cancelDrag)();
    // Whether a track is armed for live input into layers. Default: false.
    bool (*inputLayerArmed)();
    // Whether either recording-state flag of the audio input is set. Default: false.
    bool (*captureRecording)();
    // Whether a normal (non-preview) playback or a capture runs. Default: false.
    bool (*playingMain)();
    // Stops a running preview playback. Default: nothing.
    void (*stopPreview)();
    // Stores one undo step without a change set. Default: nothing.
    void (*storeUndoStep)();
    // Stores one undo step holding every note of the count tracks listed. Default: nothing.
    void (*storeTracksUndoStep)(const uint32_t* tracks, uint32_t count);
    // Makes the track current in the editing view (flag 0); false when the view refuses. Default:
    // DLCurrentTrack becomes the track, true.
    bool (*setCurrentTrackView)(int32_t track, int32_t flag);
    // Marks the Fep or FepCut of the track (-1 = current) as changed: the mixer renders notes as they
    // play, so no rendered audio goes out of date. Default: nothing.
    void (*invalidateRender)(int32_t track);
    // Asks for a redraw of the main window. Default: nothing.
    void (*redrawMainWindow)();
    // Takes and releases the note image cache's mutex (after the edit lock). Default: nothing.
    void (*lockNoteImages)();
    void (*unlockNoteImages)();
    // The progress overlay: open with a text, move to a percentage, close. Default: nothing.
    void (*beginProgress)(const char16_t* text);
    void (*setProgress)(int32_t percent);
    void (*endProgress)();
    // Detects the bar lines of the track (-1 = current) from its notes with the detection mode.
    // Default: nothing (the bar lines stay as they are).
    void (*detectRhythm)(int32_t mode, int32_t track);
    // Clears the captured-frame count and the capture write position. Default: nothing.
    void (*resetCaptureCounters)();
    // Gives a new empty track the analysis module's start: 44100 Hz 16-bit stereo source format, the
    // default frame time, the frequency range and the prepared analysis values, and cleared layer render
    // state. Default: nothing (the track keeps the cleared values it was made with).
    void (*prepareEmptyTrack)(int32_t track);
};

// Installs the services (null members take their defaults) and returns the ones they replace.
// Start-up, main thread.
TrackCommandHooks SetTrackCommandHooks(TrackCommandHooks hooks);

// Calls of the installed services, each with its default when none is installed.
void TrackCommandCancelDrag();
bool TrackCommandInputLayerArmed();
bool TrackCommandCaptureRecording();
bool TrackCommandPlayingMain();
void TrackCommandStopPreview();
void TrackCommandStoreUndoStep();
void TrackCommandStoreTracksUndoStep(const uint32_t* tracks, uint32_t count);
bool TrackCommandSetCurrentTrackView(int32_t track, int32_t flag);
void TrackCommandInvalidateRender(int32_t track);
void TrackCommandRedrawMainWindow();
void TrackCommandLockNoteImages();
void TrackCommandUnlockNoteImages();
void TrackCommandBeginProgress(const char16_t* text);
void TrackCommandSetProgress(int32_t percent);
void TrackCommandEndProgress();
void TrackCommandDetectRhythm(int32_t mode, int32_t track);
void TrackCommandResetCaptureCounters();
void TrackCommandPrepareEmptyTrack(int32_t track);
