// The application singleton quendal.Quendal: its attribute dictionary for script-added attributes and
// the process's Fep registry, through which native code finds the live quendal.Fep object of a Fep id.
// The registry holds weak references only. Relies on the scripting host's singleton
// (scripting/host/python_host.h: ScriptingObject). Main thread, interpreter lock held.
#pragma once

#include <cstdint>

#include "script_api/script_object_records.h"

// The application object (borrowed), or null while none exists.
QuendalObject* ScriptApplicationObject();

// New reference to the live quendal.Fep registered for the id, or null (no entry, its object is gone,
// or no singleton). Sets no error.
PyObject* ScriptFindFepObject(uint32_t fepId);

// The live object of ScriptFindFepObject, else a new quendal.Fep made with (fepId, track, duration).
// New reference, or null with the error of that call.
PyObject* ScriptFepObject(uint32_t fepId, int32_t track, double duration);

// Files fep (a new weak reference) under its id in the singleton's Fep registry, replacing the entry
// that was there. False with the interpreter's error when the reference cannot be made; true and
// nothing filed while no singleton exists.
bool ScriptRegisterFepObject(uint32_t fepId, PyObject* fep);

// Fills the type record (before the interpreter readies it).
void FillQuendalType();
