// The note editing commands' services (see note_command_services.h) and the small adapters from the
// hook arguments to each service's own call. Relies on editor/bar_selection.h,
// editor/beat_subdivisions.h, editor/note_image_cache.h and editor/time_grid_snap.h. Main thread.
#include "app/note_command_services.h"

#include "document/note_command_hooks.h"
#include "editor/bar_selection.h"
#include "editor/beat_subdivisions.h"
#include "editor/note_image_cache.h"
#include "editor/time_grid_snap.h"

namespace {

uint32_t SelectedBars(const uint32_t** bars) {
    *bars = ViewSelectedBars;
    return ViewSelectedBarCount;
}

void ClearSelectedBars() {
    ViewSelectedBarCount = 0;
}

void ClearAllNoteImages() {
    NoteImageCacheClear(-1, false);
}

void SnapToViewGrid(float* time, int32_t direction) {
    SnapTimeToGrid(time, direction, 0);
}

}  // namespace

void InstallNoteCommandServices() {
    NoteCommandHooks hooks = {};
    hooks.selectedBars = SelectedBars;
    hooks.clearSelectedBars = ClearSelectedBars;
    hooks.clearNoteImages = ClearAllNoteImages;
    hooks.snapTimeToGrid = SnapToViewGrid;
    hooks.buildBeatSubdivisions = BuildBeatSubdivisions;
    SetNoteCommandHooks(hooks);
}
