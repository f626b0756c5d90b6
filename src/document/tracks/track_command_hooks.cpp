// The higher services of the track commands (see track_command_hooks.h): each call goes to the
// installed service; a call without one stops the program. Main thread.
#include "document/tracks/track_command_hooks.h"

#include "platform/required_hook.h"

namespace {

// Every member starts null, which is the state RequiredHook has to catch until the services are
// installed.
TrackCommandHooks installed = {};

}  // namespace

// Replaces the whole set without merging: a member left null in hooks is null afterwards, even if
// the earlier set had it. Passing the returned set back in restores the earlier services.
TrackCommandHooks SetTrackCommandHooks(TrackCommandHooks hooks) {
    const TrackCommandHooks previous = installed;
    installed = hooks;
    return previous;
}

void TrackCommandCancelDrag() {
    RequiredHook(installed.cancelDrag, "TrackCommandHooks.cancelDrag")();
}

bool TrackCommandPlayingMain() {
    return RequiredHook(installed.playingMain, "TrackCommandHooks.playingMain")();
}

// DLDeleteTrack calls this before it stores undo or removes anything.
void TrackCommandStopPreview() {
    RequiredHook(installed.stopPreview, "TrackCommandHooks.stopPreview")();
}

void TrackCommandStoreUndoStep() {
    RequiredHook(installed.storeUndoStep, "TrackCommandHooks.storeUndoStep")();
}

// The list is handed on as a pointer, so it must stay valid during the call.
void TrackCommandStoreTracksUndoStep(const uint32_t* tracks, uint32_t count) {
    RequiredHook(installed.storeTracksUndoStep, "TrackCommandHooks.storeTracksUndoStep")(tracks, count);
}

// DLNewTrack ignores the result and names its track by index instead.
bool TrackCommandSetCurrentTrackView(int32_t track, int32_t flag) {
    return RequiredHook(installed.setCurrentTrackView, "TrackCommandHooks.setCurrentTrackView")(track, flag);
}


void TrackCommandBeginProgress(const char16_t* text) {
    RequiredHook(installed.beginProgress, "TrackCommandHooks.beginProgress")(text);
}

void TrackCommandSetProgress(int32_t percent) {
    RequiredHook(installed.setProgress, "TrackCommandHooks.setProgress")(percent);
}

void TrackCommandEndProgress() {
    RequiredHook(installed.endProgress, "TrackCommandHooks.endProgress")();
}

void TrackCommandDetectRhythm(int32_t mode, int32_t track) {
    RequiredHook(installed.detectRhythm, "TrackCommandHooks.detectRhythm")(mode, track);
}

// DLAddEmptyTrack calls this before it sets the time signature and first bar.
void TrackCommandPrepareEmptyTrack(int32_t track) {
    RequiredHook(installed.prepareEmptyTrack, "TrackCommandHooks.prepareEmptyTrack")(track);
}
