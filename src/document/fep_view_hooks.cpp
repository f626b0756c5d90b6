// The editing view's values a document's stored view uses (see fep_view_hooks.h): each call goes to
// the installed service, or answers its default. Main thread.
#include "document/fep_view_hooks.h"

#include <limits>

#include "platform/required_hook.h"

namespace {

FepViewHooks installed = {};

}  // namespace

FepViewHooks SetFepViewHooks(FepViewHooks hooks) {
    const FepViewHooks previous = installed;
    installed = hooks;
    return previous;
}

float FepViewTimeZoom() {
    return installed.timeZoom != nullptr ? installed.timeZoom() : 4.0f;
}

float FepViewScrollOffset() {
    return installed.scrollOffset != nullptr ? installed.scrollOffset() : 0.0f;
}

void FepViewFindById(uint32_t id, int32_t* entry, int32_t* cut) {
    *entry = -1;
    *cut = -1;
    if (installed.findById != nullptr) installed.findById(id, entry, cut);
}

bool FepViewDocumentFileExists(int32_t fep) {
    return installed.documentFileExists == nullptr || installed.documentFileExists(fep);
}

void FepViewPruneMissingFeps() {
    if (installed.pruneMissingFeps != nullptr) installed.pruneMissingFeps();
}

bool FepViewIsPalette(int32_t fep) {
    return installed.isPalette != nullptr && installed.isPalette(fep);
}

void FepViewSeekVideo(float seconds) {
    if (installed.seekVideo != nullptr) installed.seekVideo(seconds);
}

void FepViewTitleVideo(const char16_t* title) {
    if (installed.titleVideo != nullptr) installed.titleVideo(title);
}

bool FepViewInputBusy() {
    return installed.inputBusy != nullptr && installed.inputBusy();
}

void FepViewStopLiveInputIfActive() {
    if (installed.stopLiveInputIfActive != nullptr) installed.stopLiveInputIfActive();
}

void FepViewSetInstrumentsMasterFlag() {
    if (installed.setInstrumentsMasterFlag != nullptr) installed.setInstrumentsMasterFlag();
}

void FepViewMarkFirstLayer() {
    if (installed.markFirstLayer != nullptr) installed.markFirstLayer();
}

void FepViewActivate(int32_t fep, int32_t cutNumber, int32_t keepSelection) {
    RequiredHook(installed.activate, "FepViewHooks.activate")(fep, cutNumber, keepSelection);
}
