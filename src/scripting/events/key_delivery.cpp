// Key delivery to the scripts' bindings (see key_delivery.h). Relies on the key translation
// (key_translation.h), the shared walk (events_internal.h), the calls of key functions
// (bound_function_calls.h), the focus of the scripts' windows (script_windows.h),
// the mouse tracking of platform/mouse_tracking.h and the GUI activity clock. Main thread.
#include "scripting/events/key_delivery.h"

#include <cstring>

#include "editor/drag/drag_action.h"
#include "editor/drag/drag_callbacks.h"
#include "editor/view/view_settings.h"
#include "platform/gui_activity.h"
#include "platform/mouse_tracking.h"
#include "scripting/events/bound_function_calls.h"
#include "scripting/events/events_internal.h"
#include "scripting/events/key_translation.h"
#include "scripting/events/keysym_names.h"
#include "scripting/events/script_windows.h"
#include "scripting/host/script_track_edit.h"

namespace {

constexpr uint32_t kEscapeKeyCode = 27;

// The modifier a released modifier key stands for (its keysym), 0 for other keys.
uint32_t ModifierOfKeysym(uint32_t keysym) {
    switch (keysym) {
        case 65505:  // Shift_L
        case 65506:  // Shift_R
            return 4;
        case 65507:  // Control_L
        case 65508:  // Control_R
            return 2;
        case 65513:  // Alt_L
        case 65514:  // Alt_R
            return 1;
        default:
            return 0;
    }
}

// An Escape answered with "break" ends the drag in progress without committing it, and takes back a
// script's open note edit that stored an undo step of its own.
void CancelDragForEscape() {
    DragCancelled = true;
    EndDragAction();
    ResetMouseTracking();
    UndoOpenScriptNoteEdit();
}

}  // namespace

bool DeliverKeyEvent(bool press, uint32_t keyCode, uint32_t modifiers, uint32_t character) {
    RecordGuiActivity(0);
    const BindingKeyTranslation key = TranslateBindingKey(keyCode, modifiers, &character);
    if (!press && character == 0) modifiers |= ModifierOfKeysym(key.keysym);
    const bool plainEscape = press && key.keysym == kKeysymEscape && modifiers == 0;
    const uint32_t type = press ? kBindKeyPress : kBindKeyRelease;
    bool consumed = false;
    bool escapeBroken = false;
    for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        if (script->state != kFepScriptRunning || script->bindings.empty()) continue;
        if (!plainEscape && !ScriptWindowHasFocus(script)) continue;
        WalkScriptBindings(
            script,
            [&](const QDFepScript_BindEvent& binding) {
                if (binding.type != type) return false;
                if (press) return binding.modifiers == modifiers && (binding.detail == 0 || binding.detail == key.keysym);
                if (binding.detail == 0) return binding.modifiers != 0 && binding.modifiers == modifiers;
                return binding.detail == key.keysym;
            },
            [&](const QDFepScript_BindEvent& binding) {
                const bool hasControl = ScriptControlId == script->id;
                const int32_t result =
                    press ? CallKeyPressBinding(binding.function, binding.view, key.characterText, key.keycode,
                                                key.keysymName, key.keysym, modifiers, hasControl)
                          : CallKeyReleaseBinding(binding.function, binding.view, key.characterText, key.keycode,
                                                  key.keysymName, key.keysym, modifiers, hasControl);
                if (result != kBindResultPassOn) consumed = true;
                if (result == kBindResultBreak && keyCode == kEscapeKeyCode) escapeBroken = true;
                return result != kBindResultBreak;
            });
    }
    if (escapeBroken) CancelDragForEscape();
    return consumed;
}
