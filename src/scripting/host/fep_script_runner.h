// Starting and stopping FepScripts: a start runs the script's entry inside a script context; a stop
// tears down what kept the script running (view control, windows, bindings, tool panel). Main thread.
#pragma once

#include "scripting/host/fep_script_store.h"

// Runs the script's entry: the state becomes running, and the entry is called between
// EnterScriptContext and LeaveScriptContext, whose auto-stop check stops the script at once when the
// call failed or left nothing to run for. Nothing while a stop is in progress.
// Interim: the script's module is not imported or called before the script bridge exists.
void StartFepScript(QDFepScript* instance);

// Stops instance (null: the current script) when its state is not idle: ends its view control, sets
// it idle (a script in control also ends its single-note edit bracket), drops its windows, bindings,
// toolbar items and undo-disabled list and makes it LastContextScriptId. Nothing while
// a stop is in progress. Returns the script stopped (or looked at), null when none.
// Interim: no Python objects exist to destroy or release, the closed-script notice and the dependants
// come with the script bridge; the records are only emptied.
QDFepScript* StopFepScript(QDFepScript* instance, bool notify);

// Stops every installed script that is running (state 2), in list order, without notice. Returns
// whether one was running.
bool StopAllFepScripts();

// Starts (or, with toggle, stops a running) installed FepScript by its name; deferred: it starts at
// the next outermost script leave; requiringId: the script that asked (-1 none). False when no
// installed script has that name.
// Interim: installed scripts carry no names yet, so none is found.
bool RunFepScriptByName(const char* name, bool deferred, int32_t requiringId, bool toggle);

// The transport's change-tempo command: the "Change Tempo" script, always started afresh.
// Interim: runs the script by name only (no stop first), so nothing starts until scripts have names.
void OpenChangeTempoScript();
