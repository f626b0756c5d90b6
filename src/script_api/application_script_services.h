// The application object's script services: the methods of quendal.Quendal through which a FepScript
// adds a Tk window of its own (add_tk_window), reports progress (interact), shows a pop-up (pop_up), starts other installed FepScripts
// (run_fepscript), asks whether one runs (fepscript_running) and points to the FepScript store. Relies on the progress overlay (gui/progress_overlay.h), the key state
// (platform/key_state.h) and the scripting host's script list and starts (scripting/host/). Main thread,
// inside a script call holding the interpreter lock.
#pragma once

#include "script_api/script_object_records.h"

// The method table of quendal.Quendal, in the application object's order; ends with a null entry.
// Interim: the toolbar menu, fepping and VST methods are not there yet.
extern PyMethodDef QuendalMethods[];
