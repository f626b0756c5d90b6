// The editing view's values for the document's stored view (see fep_view_services.h). Relies on
// editor/view_pointer_state.h, editor/view_scroll_state.h and the FepList's lookups, paths, name kinds
// and loading (storage/), the project reader's version and the timed status (audio_io/). Main thread.
#include "app/fep_view_services.h"

#include "audio_io/timed_status.h"

#include "document/fep_view_hooks.h"
#include "editor/view_pointer_state.h"
#include "editor/view_scroll_state.h"
#include "platform/file_operations.h"
#include "storage/fep_list.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_lookup.h"
#include "storage/fep_list_paths.h"
#include "storage/fep_name_kinds.h"
#include "storage/project_open.h"

namespace {

float ViewZoom() {
    return ViewTimeZoom;
}

float ViewScroll() {
    return ViewScrollX;
}

void SetViewZoom(float zoom) {
    ViewTimeZoom = zoom;
}

void SetViewScroll(float pixels) {
    ViewScrollX = pixels;
}

bool DocumentFileExists(int32_t fep) {
    const FepListEntry* entry = FepListEntryAt(fep);
    if (entry == nullptr) return false;
    const char16_t* file = FepFilePathById(entry->fepId);
    return file != nullptr && FileExists(file) == 1;
}

int32_t LoadedFormatVersion() {
    return DLLastOpenedVersion;
}

void ClearLoadedFormatVersion() {
    DLLastOpenedVersion = 0;
}

// The text goes in as the format, each '%' doubled so that it shows as written.
void ShowTimedStatus(const char* text) {
    char16_t format[kTimedStatusCapacity * 2] = {};
    size_t length = 0;
    for (const char* c = text; *c != 0 && length + 2 < sizeof(format) / sizeof(format[0]); ++c) {
        if (*c == '%') format[length++] = u'%';
        format[length++] = static_cast<char16_t>(static_cast<unsigned char>(*c));
    }
    DLShowTimedStatus(format);
}

bool EnsureLoaded(int32_t fep) {
    return FepListEnsureLoaded(fep, nullptr, 0);
}

}  // namespace

void InstallFepViewServices() {
    FepViewHooks hooks{};
    hooks.timeZoom = ViewZoom;
    hooks.scrollOffset = ViewScroll;
    hooks.findById = FepListFindById;
    hooks.setTimeZoom = SetViewZoom;
    hooks.setScrollOffset = SetViewScroll;
    hooks.scrollOffsetMax = ViewScrollXMax;
    // Interim: the editing view keeps no visible width yet, so the default (0) stands.
    hooks.documentFileExists = DocumentFileExists;
    hooks.pruneMissingFeps = FepListPruneFinished;
    hooks.isPalette = FepListEntryIsPalette;
    hooks.ensureLoaded = EnsureLoaded;
    hooks.loadedFormatVersion = LoadedFormatVersion;
    hooks.clearLoadedFormatVersion = ClearLoadedFormatVersion;
    hooks.showTimedStatus = ShowTimedStatus;
    SetFepViewHooks(hooks);
}
