// The services of higher subsystems that the track commands call: the editor's drag and paste state and its
// current-track view, the transport's state, the undo store, the progress overlay and the bar-line
// detection. The document declares them here and calls them through
// TrackCommand*; the shell installs the real services at start-up (SetTrackCommandHooks); a call while none is
// installed stops the program. Main thread.
#pragma once

#include <cstdint>

// The installed services; the program's composition root installs every one.
struct TrackCommandHooks {
    // Ends a running drag of the editing view: its action becomes 0 and pointer tracking stops.
    void (*cancelDrag)();
    // Whether a normal (non-preview) playback or a capture runs.
    bool (*playingMain)();
    // Stops a running preview playback.
    void (*stopPreview)();
    // Stores one undo step without a change set.
    void (*storeUndoStep)();
    // Stores one undo step holding every note of the count tracks listed.
    void (*storeTracksUndoStep)(const uint32_t* tracks, uint32_t count);
    // Makes the track current in the editing view (flag 0); false when the view refuses.
    bool (*setCurrentTrackView)(int32_t track, int32_t flag);
    // The progress overlay: open with a text, move to a percentage, close.
    void (*beginProgress)(const char16_t* text);
    void (*setProgress)(int32_t percent);
    void (*endProgress)();
    // Detects the bar lines of the track (-1 = current) from its notes with the detection mode.
    void (*detectRhythm)(int32_t mode, int32_t track);
    // Gives a new empty track the analysis module's start: 44100 Hz 16-bit stereo source format, the
    // default frame time, the frequency range and the prepared analysis values, and cleared layer render
    // state.
    void (*prepareEmptyTrack)(int32_t track);
};

// Installs the services (every member set) and returns the ones they replace.
// Start-up, main thread.
TrackCommandHooks SetTrackCommandHooks(TrackCommandHooks hooks);

// Calls of the installed services, each stopping the program when none is installed.
void TrackCommandCancelDrag();
bool TrackCommandPlayingMain();
void TrackCommandStopPreview();
void TrackCommandStoreUndoStep();
void TrackCommandStoreTracksUndoStep(const uint32_t* tracks, uint32_t count);
bool TrackCommandSetCurrentTrackView(int32_t track, int32_t flag);
void TrackCommandBeginProgress(const char16_t* text);
void TrackCommandSetProgress(int32_t percent);
void TrackCommandEndProgress();
void TrackCommandDetectRhythm(int32_t mode, int32_t track);
void TrackCommandPrepareEmptyTrack(int32_t track);
