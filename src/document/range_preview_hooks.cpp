// The range previews' services (see range_preview_hooks.h): each call goes to the installed service,
// or does its default. Main thread.
#include "document/range_preview_hooks.h"

namespace {

RangePreviewHooks installed = {};

}  // namespace

RangePreviewHooks SetRangePreviewHooks(RangePreviewHooks hooks) {
    const RangePreviewHooks previous = installed;
    installed = hooks;
    return previous;
}

bool PreviewServiceMainPlaybackRuns() {
    return installed.mainPlaybackRuns != nullptr && installed.mainPlaybackRuns();
}

void PreviewServiceRefreshAfterScriptCall() {
    if (installed.refreshAfterScriptCall != nullptr) installed.refreshAfterScriptCall();
}

void PreviewServiceStopPlaybackAfterEdit() {
    if (installed.stopPlaybackAfterEdit != nullptr) installed.stopPlaybackAfterEdit();
}

void PreviewServiceLockRestart() {
    if (installed.lockRestart != nullptr) installed.lockRestart();
}

void PreviewServiceUnlockRestart() {
    if (installed.unlockRestart != nullptr) installed.unlockRestart();
}

void PreviewServiceStartPreview(const NoteSet* copy, float leadIn) {
    if (installed.startPreview != nullptr) installed.startPreview(copy, leadIn);
}

void PreviewServiceRecordGuiActivity() {
    if (installed.recordGuiActivity != nullptr) installed.recordGuiActivity();
}

bool PreviewServicePlayingOrPending() {
    return installed.playingOrPending != nullptr && installed.playingOrPending();
}

void PreviewServiceRunDeferredRemoval() {
    if (installed.runDeferredRemoval != nullptr) installed.runDeferredRemoval();
}
