// The higher services of the track commands (see track_command_hooks.h): each call goes to the
// installed service, or does its default. Main thread.
#include "document/track_command_hooks.h"

#include "document/track_table.h"

namespace {

// Forwards each track command call through one table of function pointers that starts all null.
// Each wrapper tests its own pointer at the moment of the call, so a partly filled table works and
// calls made before installation take the defaults. The table has no lock, so installing must not
// overlap with calls.
TrackCommandHooks installed = {};

}  // namespace

// Replaces the whole table without merging, so a null member drops the service installed before
// it. Installing the returned table again restores the earlier state.
TrackCommandHooks SetTrackCommandHooks(TrackCommandHooks hooks) {
    const TrackCommandHooks previous = installed;
    installed = hooks;
    return previous;
}

void TrackCommandCancelDrag() {
    if (installed.cancelDrag != nullptr) installed.cancelDrag();
}

bool TrackCommandInputLayerArmed() {
    return installed.inputLayerArmed != nullptr && installed.inputLayerArmed();
}

bool TrackCommandCaptureRecording() {
    return installed.captureRecording != nullptr && installed.captureRecording();
}

bool TrackCommandPlayingMain() {
    return installed.playingMain != nullptr && installed.playingMain();
}

void TrackCommandStopPreview() {
    if (installed.stopPreview != nullptr) installed.stopPreview();
}

void TrackCommandStoreUndoStep() {
    if (installed.storeUndoStep != nullptr) installed.storeUndoStep();
}

void TrackCommandStoreTracksUndoStep(const uint32_t* tracks, uint32_t count) {
    if (installed.storeTracksUndoStep != nullptr) installed.storeTracksUndoStep(tracks, count);
}

bool TrackCommandSetCurrentTrackView(int32_t track, int32_t flag) {
    // An installed service takes over entirely: its answer is returned and DLCurrentTrack is not
    // written here.
    if (installed.setCurrentTrackView != nullptr) return installed.setCurrentTrackView(track, flag);
    DLCurrentTrack = track;
    return true;
}

void TrackCommandInvalidateRender(int32_t track) {
    if (installed.invalidateRender != nullptr) installed.invalidateRender(track);
}

void TrackCommandRedrawMainWindow() {
    if (installed.redrawMainWindow != nullptr) installed.redrawMainWindow();
}

void TrackCommandLockNoteImages() {
    // Lock and unlock each read the table anew, so replacing it between them would release through
    // a different service.
    if (installed.lockNoteImages != nullptr) installed.lockNoteImages();
}

void TrackCommandUnlockNoteImages() {
    if (installed.unlockNoteImages != nullptr) installed.unlockNoteImages();
}

void TrackCommandBeginProgress(const char16_t* text) {
    if (installed.beginProgress != nullptr) installed.beginProgress(text);
}

void TrackCommandSetProgress(int32_t percent) {
    if (installed.setProgress != nullptr) installed.setProgress(percent);
}

void TrackCommandEndProgress() {
    if (installed.endProgress != nullptr) installed.endProgress();
}

void TrackCommandDetectRhythm(int32_t mode, int32_t track) {
    // The track is passed on unresolved, so -1 reaches the service as it is.
    if (installed.detectRhythm != nullptr) installed.detectRhythm(mode, track);
}


void TrackCommandResetCaptureCounters() {
    if (installed.resetCaptureCounters != nullptr) installed.resetCaptureCounters();
}

void TrackCommandPrepareEmptyTrack(int32_t track) {
    if (installed.prepareEmptyTrack != nullptr) installed.prepareEmptyTrack(track);
}
