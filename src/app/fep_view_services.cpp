// The editing view's values for the document's stored view (see fep_view_services.h). Relies on
// editor/view_pointer_state.h and storage/fep_list_lookup.h. Main thread.
#include "app/fep_view_services.h"

#include "document/fep_view_hooks.h"
#include "editor/view_pointer_state.h"
#include "storage/fep_list_lookup.h"

namespace {

float ViewZoom() {
    return ViewTimeZoom;
}

float ViewScroll() {
    return ViewScrollX;
}

}  // namespace

void InstallFepViewServices() {
    FepViewHooks hooks{};
    hooks.timeZoom = ViewZoom;
    hooks.scrollOffset = ViewScroll;
    hooks.findById = FepListFindById;
    SetFepViewHooks(hooks);
}
