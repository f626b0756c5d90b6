// The application object's script services: the methods of quendal.Quendal through which a FepScript
// adds a Tk window or a toolbar menu of its own, reports progress, shows a pop-up, starts other
// installed FepScripts, asks whether one runs, points to the FepScript store, queues files for fepping
// and turns a VST3 instrument into built-in sounds. Relies on the progress overlay and the toolbar's
// menu services (gui/), the key state (platform/key_state.h), the VST3 host (sounds/), the open-file
// queue (storage/open_file_queue.h) and the scripting host's scripts (scripting/host/); and the call of the
// callback a script left with a queued fepping job, with its Fep's quendal.Fep. Main thread, inside a
// script call holding the interpreter lock (the fepping callback takes its own).
#pragma once

#include "script_api/script_object_records.h"

// The method table of quendal.Quendal, in the application object's order; ends with a null entry.
extern PyMethodDef QuendalMethods[];

// A fepping job that script scriptId queued has finished: when fepId names a Fep of the FepList and the
// script exists, "Processing Fep '%s'" is shown while the script's callback runs with the Fep. A
// failing callback is reported and stops its script. handlerToken names the callback as
// ScriptKeepFepHandler kept it; the kept reference is dropped whether or not it was called.
void CallFepperDoneCallback(uint32_t scriptId, uint32_t handlerToken, uint32_t fepId);
