// The list of installed FepScripts (see fep_script_store.h). Main thread.
#include "scripting/host/fep_script_store.h"

QDFepScript* InstalledFepScripts = nullptr;

QDFepScript* FindFepScriptById(int32_t id) {
    for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        if (script->id == id) return script;
    }
    return nullptr;
}
