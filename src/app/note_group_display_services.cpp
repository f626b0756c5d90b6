// The note-group display's services (see note_group_display_services.h). Relies on
// document/view_ranges.h, editor/view/view_pointer_state.h, pitch_axis_layout.h, edit_modes.h, drag_action.h,
// press_state.h and selection_edge_split.h, and recognition/layer_display.h. Main thread.
#include "app/note_group_display_services.h"

#include "document/notes/note_group_display.h"
#include "document/notes/note_set.h"
#include "document/view_ranges.h"
#include "editor/drag/drag_action.h"
#include "editor/edit_modes.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/drag/press_state.h"
#include "editor/notes/selection_edge_split.h"
#include "editor/view/view_pointer_state.h"
#include "recognition/layer_display.h"

namespace {

void EditorViewValues(NoteGroupViewValues* values) {
    values->bottomPitch = ViewPitchRange[0];
    values->topPitch = ViewPitchRange[1];
    const float span = ViewPitchRange[1] - ViewPitchRange[0];
    const float axisHeight = static_cast<float>(PitchAxisLayout().height);
    if (span > 0.0f && axisHeight > 0.0f) values->pixelsPerSemitone = axisHeight / span;
    if (ViewZoomX > 0.0f) {
        values->timeZoom = ViewZoomX;
        values->leftTime = ViewScrollX / (ViewZoomX * 32.0f);
    }
    if (ViewTimeRange[1] > values->leftTime) values->rightTime = ViewTimeRange[1];
    values->noteMode = EditMode;
    values->dragAction = DragAction;
    values->hoverGroup = HoverGroup;
    // No editor state acts as the fold or the time-selection modifier: a click on a band selects the
    // group, and folding is the fold command's.
}

void SplitSelectionAtItsEdges() {
    if (NoteSelectionSet == nullptr) return;
    SplitNotesAtSelectionEdges(nullptr, false, NoteSelectionSet->start, NoteSelectionSet->end);
}

}  // namespace

void InstallNoteGroupDisplayServices() {
    NoteGroupDisplayHooks hooks = {};
    hooks.viewValues = EditorViewValues;
    hooks.layerColour = DLLayerColourById;
    hooks.splitAtSelectionEdges = SplitSelectionAtItsEdges;
    // The cut at the selection's edges refreshes the harmonic editor itself.
    SetNoteGroupDisplayHooks(hooks);
}
