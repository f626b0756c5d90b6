// The built-in extension module "quendal" that FepScripts import: its registration with the interpreter
// before it starts, its creation on the first import with the 21 script types, and its release before
// the interpreter is finalised. The module object and the singleton are the scripting host's globals
// (scripting/host/python_host.h); what the host calls is declared in scripting/host/builtin_module.h.
// Main thread, interpreter lock held for everything but the registration.
#pragma once

#include "scripting/host/builtin_module.h"

struct _object;

// The module's init function, run by the interpreter on the first import: readies the types in order
// (a failure returns null with its error), creates the module and adds each type under its short name.
// New reference, or null.
_object* ScriptModuleInit();
