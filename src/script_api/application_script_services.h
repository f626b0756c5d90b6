// The application object's script services: the methods of quendal.Quendal through which a FepScript
// adds a Tk window or a toolbar menu of its own, reports progress, shows a pop-up, starts other
// installed FepScripts, asks whether one runs, points to the FepScript store, queues files for fepping
// and turns a VST3 instrument into built-in sounds. Relies on the progress overlay and the toolbar's
// menu services (gui/), the key state (platform/key_state.h), the VST3 host (sounds/), the open-file
// queue (storage/open_file_queue.h) and the scripting host's scripts (scripting/host/). Main thread,
// inside a script call holding the interpreter lock.
#pragma once

#include "script_api/script_object_records.h"

// The method table of quendal.Quendal, in the application object's order; ends with a null entry.
extern PyMethodDef QuendalMethods[];
