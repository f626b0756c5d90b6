// Starting and stopping FepScripts (see fep_script_runner.h). Main thread.
#include "scripting/host/fep_script_runner.h"

#include "document/script_note_edits.h"
#include "scripting/events/script_control.h"
#include "scripting/host/command_contexts.h"

void StartFepScript(QDFepScript* instance) {
    if (ScriptStopInProgress != 0 || instance == nullptr) return;
    instance->state = kFepScriptRunning;
    const int32_t gilState = EnterScriptContext(instance, nullptr, false);
    ScriptCallFailed = 0;
    LeaveScriptContext(instance, gilState, true, false, false, false);
}

QDFepScript* StopFepScript(QDFepScript* instance, bool /*notify*/) {
    if (ScriptStopInProgress != 0) return nullptr;
    if (instance == nullptr) instance = CurrentFepScript();
    if (instance == nullptr || instance->state == kFepScriptIdle) return instance;
    if (ScriptControlId == instance->id) {
        ScriptControlId = -1;
        NoteEditsEnd(-1, -1);
    }
    instance->state = kFepScriptIdle;
    instance->liveWindowCount = 0;
    instance->bindings.clear();
    instance->toolbarItemCount = 0;
    instance->hasToolbarObject = false;
    instance->undoDisabled.clear();
    LastContextScriptId = instance->id;
    return instance;
}

bool StopAllFepScripts() {
    bool anyRunning = false;
    for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        if (script->state != kFepScriptRunning) continue;
        anyRunning = true;
        StopFepScript(script, false);
    }
    return anyRunning;
}

bool RunFepScriptByName(const char* /*name*/, bool /*deferred*/, int32_t /*requiringId*/, bool /*toggle*/) {
    return false;
}

void OpenChangeTempoScript() { RunFepScriptByName("Change Tempo", false, -1, false); }
