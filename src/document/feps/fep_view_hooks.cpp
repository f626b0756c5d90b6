// The services the document's code reaches above it (see fep_view_hooks.h): each call goes to the
// installed service, and stops the program when none is installed. Main thread.
#include "document/feps/fep_view_hooks.h"

#include "platform/required_hook.h"

namespace {

FepViewHooks installed = {};

}  // namespace

FepViewHooks SetFepViewHooks(FepViewHooks hooks) {
    const FepViewHooks previous = installed;
    installed = hooks;
    return previous;
}

void FepViewPruneMissingFeps() { RequiredHook(installed.pruneMissingFeps, "FepViewHooks.pruneMissingFeps")(); }

void FepViewSeekVideo(float seconds) { RequiredHook(installed.seekVideo, "FepViewHooks.seekVideo")(seconds); }

bool FepViewInputBusy() { return RequiredHook(installed.inputBusy, "FepViewHooks.inputBusy")(); }

void FepViewStopLiveInputIfActive() {
    RequiredHook(installed.stopLiveInputIfActive, "FepViewHooks.stopLiveInputIfActive")();
}

void FepViewActivate(int32_t fep, int32_t cutNumber, int32_t keepSelection) {
    RequiredHook(installed.activate, "FepViewHooks.activate")(fep, cutNumber, keepSelection);
}
