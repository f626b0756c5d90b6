// What the scripting host asks of the built-in extension module "quendal" that FepScripts import: its
// registration before the interpreter starts, the check of the singleton it makes and its release before
// the interpreter is finalised. The script types define the module (script_api/quendal_module.h). Main
// thread.
#pragma once

struct _object;

// Fills the 21 type records, installs the handlers of the document's index notices
// (ScriptInstallIndexNotices) and its locked-layer answer (ScriptInstallLayerLockAnswer) and registers
// "quendal" as a built-in module (ScriptModuleInit as its init function). Before the interpreter
// starts; later calls do nothing.
void ScriptModuleRegister();
// Clears the host's module reference and releases it; nothing when already cleared.
void ScriptModuleRelease();

// True when object is an instance of quendal.Quendal.
bool IsScriptingObject(_object* object);
