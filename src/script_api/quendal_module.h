// The built-in extension module "quendal" that FepScripts import, and its type "Quendal" whose one
// instance is the scripting object. Registered with the interpreter before it starts. Main thread,
// interpreter lock held for everything but the registration.
#pragma once

struct _object;

// Prepares the module's types once and registers "quendal" as a built-in module
// (PyImport_AppendInittab). Before the interpreter starts; a second call does nothing.
void ScriptingModuleRegister();
// Releases what the module keeps between calls; before the interpreter is finalised.
void ScriptingModuleRelease();

// True when object is an instance of the module's Quendal type.
bool IsScriptingObject(_object* object);
