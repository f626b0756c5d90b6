// The application object's script services: the methods of quendal.Quendal through which a FepScript
// adds a Tk window or a toolbar menu of its own, reports progress, shows a pop-up, starts other
// installed FepScripts, asks whether one runs and points to the FepScript store. Relies on the progress
// overlay (gui/progress_overlay.h), the toolbar's menu services (gui/toolbar_script_menus.h), the key
// state (platform/key_state.h) and the scripting host's scripts (scripting/host/). Main thread, inside a
// script call holding the interpreter lock.
#pragma once

#include "script_api/script_object_records.h"

// The method table of quendal.Quendal, in the application object's order; ends with a null entry.
// Interim: the fepping and VST methods are not there yet.
extern PyMethodDef QuendalMethods[];
