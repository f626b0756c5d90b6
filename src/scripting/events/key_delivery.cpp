// Key delivery to the scripts' bindings (see key_delivery.h). Main thread.
#include "scripting/events/key_delivery.h"

#include "scripting/host/fep_script_store.h"

bool DeliverKeyEvent(bool press, uint32_t keyCode, uint32_t /*modifiers*/, uint32_t /*character*/) {
    const uint32_t type = press ? kBindKeyPress : kBindKeyRelease;
    for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        if (script->state != kFepScriptRunning && script->state != kFepScriptControlEnded) continue;
        for (const QDFepScript_BindEvent& binding : script->bindings) {
            if (binding.type == type && (binding.detail == 0 || binding.detail == keyCode)) return true;
        }
    }
    return false;
}
