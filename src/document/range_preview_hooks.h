// The services of the transport, the script host and the GUI that the range previews call: whether a
// playback other than a preview runs, ending the current playback after an edit, the transport's
// restart lock, starting a preview of a set, the script call's refresh flag, GUI activity, whether a
// preview is playing or about to start, and carrying out a deferred track removal. The document
// declares them here and calls them through PreviewService*; the shell installs the real services at
// start-up (SetRangePreviewHooks); a missing one has the harmless default its member names. Main thread.
#pragma once

#include <cstdint>

struct NoteSet;

// The installed services; a null member falls back to the default written beside it.
struct RangePreviewHooks {
    // Whether something plays or records that is not a preview. Default: false.
    bool (*mainPlaybackRuns)();
    // Asks the end of the current script call to restore selections and refresh the views. Default:
    // nothing.
    void (*refreshAfterScriptCall)();
    // Ends the current playback the way an edit does. Default: nothing.
    void (*stopPlaybackAfterEdit)();
    // Take and release the transport's restart lock (waiting without limit). Default: nothing.
    void (*lockRestart)();
    void (*unlockRestart)();
    // Starts playing the set as a preview from leadIn seconds before its notes. Default: nothing.
    void (*startPreview)(const NoteSet* copy, float leadIn);
    // Records activity for the GUI's idle timing. Default: nothing.
    void (*recordGuiActivity)();
    // Whether a playback runs or its deferred start is pending. Default: false.
    bool (*playingOrPending)();
    // Carries out the track removal deferred before, if any. Default: nothing.
    void (*runDeferredRemoval)();
};

// Installs the services (null members take their defaults) and returns the ones they replace.
// Start-up, main thread.
RangePreviewHooks SetRangePreviewHooks(RangePreviewHooks hooks);

// Calls of the installed services, each with its default when none is installed.
bool PreviewServiceMainPlaybackRuns();
void PreviewServiceRefreshAfterScriptCall();
void PreviewServiceStopPlaybackAfterEdit();
void PreviewServiceLockRestart();
void PreviewServiceUnlockRestart();
void PreviewServiceStartPreview(const NoteSet* copy, float leadIn);
void PreviewServiceRecordGuiActivity();
bool PreviewServicePlayingOrPending();
void PreviewServiceRunDeferredRemoval();
