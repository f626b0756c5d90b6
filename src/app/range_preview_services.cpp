// The range previews' services (see range_preview_services.h) and the small adapters from the hook
// arguments to each service's own call. Relies on audio_io/playback/transport.h,
// audio_io/playback/transport_state.h, audio_io/playback/deferred_track_removal.h and the script
// call's refresh flag (scripting/host/command_contexts.h). Main thread.
#include "app/range_preview_services.h"

#include "audio_io/playback/deferred_track_removal.h"
#include "audio_io/playback/transport.h"
#include "audio_io/playback/transport_state.h"
#include "document/range_preview_hooks.h"
#include "platform/mutex.h"
#include "scripting/host/command_contexts.h"

namespace {

// Waits for the restart lock without limit.
constexpr int32_t kWaitForever = 0x7fffffff;

bool MainPlaybackRuns() {
    bool isPreview = false;
    const bool running = DLIsPlayingOrRecording(1, nullptr, &isPreview, nullptr);
    return running && !isPreview;
}

void StopPlaybackAfterEdit() {
    DLStopPlaybackAfterEdit(false);
}

void LockRestart() {
    WaitForMutex(&PlaybackRestartMutex, kWaitForever);
}

void UnlockRestart() {
    ReleaseMutex(&PlaybackRestartMutex);
}

// A preview of the copy on its own track, the whole span of its notes, a deferred start.
void StartPreview(const NoteSet* copy, float leadIn) {
    DLStartPlayback(true, copy, false, true, true, false, true, true, -1, -1.0f, -1.0f, leadIn);
}

// A removal deferred before a new one is carried out now.
void RunDeferredRemovalNow() {
    DLRunDeferredTrackRemoval(true);
}

// A preview started inside a script call: the call's end refreshes the views (outside a call the flag
// is cleared again by the next call's entry).
void RefreshAfterScriptCall() { ScriptRefreshPending = 1; }

bool PlayingOrPending() {
    return PlaybackStartPending || DLIsPlaying(1, nullptr, nullptr);
}

}  // namespace

void InstallRangePreviewServices() {
    RangePreviewHooks hooks{};
    hooks.mainPlaybackRuns = MainPlaybackRuns;
    hooks.refreshAfterScriptCall = RefreshAfterScriptCall;
    hooks.stopPlaybackAfterEdit = StopPlaybackAfterEdit;
    hooks.lockRestart = LockRestart;
    hooks.unlockRestart = UnlockRestart;
    hooks.startPreview = StartPreview;
    hooks.playingOrPending = PlayingOrPending;
    hooks.runDeferredRemoval = RunDeferredRemovalNow;
    SetRangePreviewHooks(hooks);
}
