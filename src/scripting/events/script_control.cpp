// The script in control of the view (see script_control.h). Relies on the shared walk
// (events_internal.h), the call of ControlEnded functions (bound_function_calls.h), the script
// contexts' current script and auto-stop check, script note edits (document/selection/script_note_edits.h) and
// the view's pointer choice (editor/mouse_cursor.h). Main thread.
#include "scripting/events/script_control.h"

#include "document/selection/script_note_edits.h"
#include "editor/mouse_cursor.h"
#include "editor/view/view_settings.h"
#include "scripting/events/bound_function_calls.h"
#include "scripting/events/events_internal.h"

namespace {

void UpdatePointerShape() {
    // The view's pointer choice shows the script pointer, its image picked by the backing scale as every
    // pointer's is (editor/mouse_cursor.cpp).
    UpdateMouseCursor();
}

}  // namespace

bool TakeScriptControl() {
    const int32_t current = CurrentFepScriptId();
    if (ScriptControlId == current) return false;
    EndScriptControl(true, -1);
    ScriptControlId = current;
    ScriptRefreshPending = 1;
    UpdatePointerShape();
    return true;
}

bool EndScriptControl(bool defer, int32_t scriptId) {
    if (scriptId == -1 && ScriptControlId == -1) return false;
    QDFepScript* target = FindFepScriptById(scriptId == -1 ? ScriptControlId : scriptId);
    if (scriptId == -1) {
        ScriptControlId = -1;
        NoteEditsEnd(-1, -1);
        UpdatePointerShape();
    }
    if (target != nullptr && target->state == kFepScriptRunning) {
        if (defer) {
            target->state = kFepScriptControlEnded;
            return true;
        }
        WalkScriptBindings(
            target, [](const QDFepScript_BindEvent& binding) { return binding.type == kBindControlEnded; },
            [](const QDFepScript_BindEvent& binding) {
                return CallControlEndedBinding(binding.function, binding.view) != kBindResultBreak;
            });
        AutoStopCheck(target);
    } else if (!defer) {
        AutoStopCheck(target);
    }
    return true;
}
