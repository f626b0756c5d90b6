// The walk that every delivery of event bindings shares: the running scripts in list order, each
// script's bindings in list order, one script-context bracket per call, and the re-check before each
// binding that keeps the walk safe when a bound function unbinds or stops its script. Only the files
// of scripting/events/ include this. Main thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"

struct _object;
void ScriptObjectIncRef(_object* object);
void ScriptObjectDecRef(_object* object);

// Calls the bindings of script for which matches(binding) holds (it may update the stored binding, as a
// Timer's last firing), each as call(binding) between EnterScriptContext and LeaveScriptContext with the
// interpreter lock; call returns false to end this script's walk. The next binding is noted before a
// call; the walk ends when the script no longer runs or that binding is no longer listed. Allocates
// nothing.
template <typename Matches, typename Call>
void WalkScriptBindings(QDFepScript* script, Matches matches, Call call) {
    size_t index = 0;
    while (script->state == kFepScriptRunning && index < script->bindings.size()) {
        QDFepScript_BindEvent& stored = script->bindings[index];
        const uint32_t nextId = index + 1 < script->bindings.size() ? script->bindings[index + 1].id : 0;
        if (matches(stored)) {
            const QDFepScript_BindEvent binding = stored;  // the call may remove the stored one
            const int32_t gilState = EnterScriptContext(script, nullptr, true);
            ScriptObjectIncRef(binding.function);
            ScriptObjectIncRef(binding.view);
            const bool goOn = call(binding);
            ScriptObjectDecRef(binding.view);
            ScriptObjectDecRef(binding.function);
            LeaveScriptContext(script, gilState, true, false, false, true);
            if (!goOn || script->state != kFepScriptRunning) return;
        }
        if (nextId == 0 || !BindingStillListed(script, nextId)) return;
        index = 0;
        while (script->bindings[index].id != nextId) ++index;
    }
}

// Walks every running script that has bindings, in the order of the installed list.
template <typename Matches, typename Call>
void WalkRunningBindings(Matches matches, Call call) {
    for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        if (script->state != kFepScriptRunning || script->bindings.empty()) continue;
        WalkScriptBindings(script, matches, [&](const QDFepScript_BindEvent& binding) { return call(script, binding); });
    }
}
