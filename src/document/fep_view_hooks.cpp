// The editing view's values a document's stored view uses (see fep_view_hooks.h): each call goes to
// the installed service, or answers its default. Main thread.
#include "document/fep_view_hooks.h"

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
