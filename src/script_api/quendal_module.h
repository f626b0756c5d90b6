// The built-in extension module "quendal" that FepScripts import: its registration with the interpreter
// before it starts, its creation on the first import with the 21 script types, and its release before
// the interpreter is finalised. The module object and the singleton are the scripting host's globals
// (scripting/host/python_host.h). Main thread, interpreter lock held for everything but the
// registration.
#pragma once

struct _object;

// Fills the 21 type records, installs the handlers of the document's index notices
// (ScriptInstallIndexNotices) and its locked-layer answer (ScriptInstallLayerLockAnswer) and registers "quendal" as a built-in module (ScriptModuleInit as its init
// function). Before the interpreter starts; later calls do nothing.
void ScriptModuleRegister();
// The module's init function, run by the interpreter on the first import: readies the types in order
// (a failure returns null with its error), creates the module and adds each type under its short name.
// New reference, or null.
_object* ScriptModuleInit();
// Clears the host's module reference and releases it; nothing when already cleared.
void ScriptModuleRelease();

// True when object is an instance of quendal.Quendal.
bool IsScriptingObject(_object* object);
