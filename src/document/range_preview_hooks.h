// The services of the transport and the script host that the range previews call: whether a playback
// other than a preview runs, ending the current playback after an edit, the transport's restart lock,
// starting a preview of a set, the script call's refresh flag, whether a preview is playing or about to
// start, and carrying out a deferred track removal. The document
// declares them here and calls them through PreviewService*; the shell installs the real services at
// start-up (SetRangePreviewHooks); a call without its service stops the program. Main thread.
#pragma once

#include <cstdint>

struct NoteSet;

// The installed services.
struct RangePreviewHooks {
    // Whether something plays or records that is not a preview.
    bool (*mainPlaybackRuns)();
    // Asks the end of the current script call to restore selections and refresh the views.
    void (*refreshAfterScriptCall)();
    // Ends the current playback the way an edit does.
    void (*stopPlaybackAfterEdit)();
    // Take and release the transport's restart lock (waiting without limit).
    void (*lockRestart)();
    void (*unlockRestart)();
    // Starts playing the set as a preview from leadIn seconds before its notes.
    void (*startPreview)(const NoteSet* copy, float leadIn);
    // Whether a playback runs or its deferred start is pending.
    bool (*playingOrPending)();
    // Carries out the track removal deferred before, if any.
    void (*runDeferredRemoval)();
};

// Installs the services and returns the ones they replace. Start-up, main thread.
RangePreviewHooks SetRangePreviewHooks(RangePreviewHooks hooks);

// Calls of the installed services.
bool PreviewServiceMainPlaybackRuns();
void PreviewServiceRefreshAfterScriptCall();
void PreviewServiceStopPlaybackAfterEdit();
void PreviewServiceLockRestart();
void PreviewServiceUnlockRestart();
void PreviewServiceStartPreview(const NoteSet* copy, float leadIn);
bool PreviewServicePlayingOrPending();
void PreviewServiceRunDeferredRemoval();
