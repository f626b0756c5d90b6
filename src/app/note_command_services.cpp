// The note editing commands' services (see note_command_services.h) and the small adapters from the
// hook arguments to each service's own call. Relies on editor/edit_brackets.h,
// editor/view/time_grid_snap.h and render/effects/effect_value_edits.h. Main thread.
#include "app/note_command_services.h"

#include "document/notes/note_command_hooks.h"
#include "editor/edit_brackets.h"
#include "editor/view/time_grid_snap.h"
#include "editor/view/view_time_axis.h"
#include "render/effects/effect_value_edits.h"

namespace {

// The nearest point snaps as a pointer placement does (Option inverting the setting, within the snap
// distance); a step to the previous or next point has no distance limit.
void SnapToViewGrid(float* time, int32_t direction) {
    SnapTimeToGrid(time, direction, direction == 0, -1, nullptr, direction != 0);
}

// The selection's effect commands set one value over the note's own span, clamped.
bool SetNoteEffect(DLNote* note, uint64_t key, float value) {
    float values[kEffectValueSlotLimit] = {value, EffectValueUnset};
    return DLNoteEffectsEdit(note, key, false, true, true, values, -1.0f, -1.0f);
}

// The note commands edit a set of notes, with one undo step of its notes when asked.
bool OpenSetEdit(NoteSet* set, bool storeUndo) {
    return BeginApplyingEdits(nullptr, false, false, storeUndo, set) != 0;
}

void CloseSetEdit(NoteSet* set) {
    EndApplyingEdits(false, set, false);
}

// A command brings what it changed into view as the editor's own steps do: the time centred, the end
// not scrolled past the view's last sixteenth.
void ScrollViewToTime(float start, float end) {
    ScrollToTime(0, 0, 1, start, end);
}

}  // namespace

void InstallNoteCommandServices() {
    NoteCommandHooks hooks = {};
    hooks.beginApplyingEdits = OpenSetEdit;
    hooks.endApplyingEdits = CloseSetEdit;
    hooks.snapTimeToGrid = SnapToViewGrid;
    hooks.noteEffectSet = SetNoteEffect;
    hooks.scrollToTime = ScrollViewToTime;
    SetNoteCommandHooks(hooks);
}
