// The editing view's values a document's stored view uses (see fep_view_hooks.h): each call goes to
// the installed service, and stops the program when none is installed. Main thread.
#include "document/fep_view_hooks.h"

#include "platform/required_hook.h"

namespace {

// Forwards calls from the document code to functions that higher layers plug in through one shared
// table. Each wrapper hands its member and that member's name to RequiredHook and calls the result
// with its own arguments. The table starts with null members, so SetFepViewHooks has to run before
// the first wrapper is called.
FepViewHooks installed = {};

}  // namespace

// The table is replaced as a whole, not merged: a member left null in hooks is missing afterwards
// even if the previous table had it. Installing the returned table again restores the earlier
// state.
FepViewHooks SetFepViewHooks(FepViewHooks hooks) {
    const FepViewHooks previous = installed;
    installed = hooks;
    return previous;
}

float FepViewTimeZoom() { return RequiredHook(installed.timeZoom, "FepViewHooks.timeZoom")(); }

float FepViewScrollOffset() { return RequiredHook(installed.scrollOffset, "FepViewHooks.scrollOffset")(); }

void FepViewPruneMissingFeps() { RequiredHook(installed.pruneMissingFeps, "FepViewHooks.pruneMissingFeps")(); }

void FepViewSeekVideo(float seconds) { RequiredHook(installed.seekVideo, "FepViewHooks.seekVideo")(seconds); }

void FepViewTitleVideo(const char16_t* title) { RequiredHook(installed.titleVideo, "FepViewHooks.titleVideo")(title); }

bool FepViewInputBusy() { return RequiredHook(installed.inputBusy, "FepViewHooks.inputBusy")(); }

void FepViewStopLiveInputIfActive() {
    RequiredHook(installed.stopLiveInputIfActive, "FepViewHooks.stopLiveInputIfActive")();
}

void FepViewSetInstrumentsMasterFlag() {
    RequiredHook(installed.setInstrumentsMasterFlag, "FepViewHooks.setInstrumentsMasterFlag")();
}

void FepViewMarkFirstLayer() { RequiredHook(installed.markFirstLayer, "FepViewHooks.markFirstLayer")(); }

void FepViewActivate(int32_t fep, int32_t cutNumber, int32_t keepSelection) {
    RequiredHook(installed.activate, "FepViewHooks.activate")(fep, cutNumber, keepSelection);
}
