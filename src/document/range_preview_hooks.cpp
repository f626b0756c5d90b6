// The range previews' services (see range_preview_hooks.h): each call goes to the installed service;
// a call without one stops the program. Main thread.
#include "document/range_preview_hooks.h"

#include "platform/required_hook.h"

namespace {

// Passes the range previews' calls on to a shared table of function pointers that starts out all
// null. Each call looks its pointer up through RequiredHook, which gets the member's name as text,
// and then calls the result with the arguments unchanged. No call has a fallback, so
// SetRangePreviewHooks must have installed a member before the call that uses it.
RangePreviewHooks installed = {};

}  // namespace

RangePreviewHooks SetRangePreviewHooks(RangePreviewHooks hooks) {
    const RangePreviewHooks previous = installed;
    // Replaces all members at once; one left null in the new table does not keep its earlier
    // service.
    installed = hooks;
    return previous;
}

bool PreviewServiceMainPlaybackRuns() {
    return RequiredHook(installed.mainPlaybackRuns, "RangePreviewHooks.mainPlaybackRuns")();
}

void PreviewServiceRefreshAfterScriptCall() {
    RequiredHook(installed.refreshAfterScriptCall, "RangePreviewHooks.refreshAfterScriptCall")();
}

void PreviewServiceStopPlaybackAfterEdit() {
    RequiredHook(installed.stopPlaybackAfterEdit, "RangePreviewHooks.stopPlaybackAfterEdit")();
}

void PreviewServiceLockRestart() {
    // Each call needs a matching PreviewServiceUnlockRestart, as nothing here releases the lock by
    // itself.
    RequiredHook(installed.lockRestart, "RangePreviewHooks.lockRestart")();
}

void PreviewServiceUnlockRestart() {
    RequiredHook(installed.unlockRestart, "RangePreviewHooks.unlockRestart")();
}

void PreviewServiceStartPreview(const NoteSet* copy, float leadIn) {
    RequiredHook(installed.startPreview, "RangePreviewHooks.startPreview")(copy, leadIn);
}

bool PreviewServicePlayingOrPending() {
    return RequiredHook(installed.playingOrPending, "RangePreviewHooks.playingOrPending")();
}

void PreviewServiceRunDeferredRemoval() {
    RequiredHook(installed.runDeferredRemoval, "RangePreviewHooks.runDeferredRemoval")();
}
