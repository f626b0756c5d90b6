// The embedded Python interpreter and Tk (through tkinter), started once before the Tk main loop is
// entered, the Tk main loop that is the application's run loop for its whole life, and the shut-down
// of the interpreter after the loop has returned. Owns the interpreter's globals below. The main
// thread keeps the interpreter lock from start-up on; every other entry goes through ScriptGILEnsure.
// A failed start leaves the application running without scripting: the globals stay null and every
// user of them checks. Main thread, except ScriptGILEnsure / ScriptGILRelease.
#pragma once

#include <cstdint>
#include <string>

struct _object;
using PyObjectHandle = _object*;

// The built-in extension module "quendal"; the scripting object (its one "Quendal" instance); the
// imported tkinter module; the hidden root window (a tkinter.Tk); the completion environment. Null
// until PythonStart made them, and after PythonStop.
extern PyObjectHandle ScriptingModule;
extern PyObjectHandle ScriptingObject;
extern PyObjectHandle TkinterModule;
extern PyObjectHandle TkRoot;
extern PyObjectHandle JediEnvironment;

// The scheme and host of the FepScript store's web pages.
extern const char16_t* const kFepScriptStoreHost;

// The four folders of the module search path, joined by ":": the scripting side's own library
// (Resources "Python/FepScriptLib", else the tree's python/ folder), Debian's python3.11 lib-dynload
// and standard library, and the user's FepScripts folder.
std::string PythonSearchPath();

// Starts the interpreter with the search path, imports "quendal" and makes the scripting object,
// imports tkinter, imports "quendal_additions" and runs its initialise(), makes the completion
// environment, adds the FepScripts folder to sys.path and makes the Tk root. Failures are shown as the
// numbered start-up messages, or through ReportScriptError when Python reported one. Returns true when
// the interpreter, the scripting module and object, tkinter and the helper module are up (later
// steps may have failed and been reported); false otherwise (the globals are then released).
bool PythonStart();

// Appends the folder name of the FepScripts folder (the folder itself for an empty name) to sys.path
// unless it is there already. On failure sets a Python RuntimeError and returns false. Main thread,
// interpreter running.
bool PythonSysPathAdd(const char16_t* name);

// Imports tkinter into TkinterModule and sets sys.argv to ["Korvo"]. False on failure.
bool TkImport();
// Makes the hidden Tk root once (withdrawn; Tk callbacks report their exceptions through the
// scripting module) and hands its Tcl interpreter to scripting/host/tk_interpreter.h. True when it
// exists afterwards.
bool TkCreateRoot();
// Drops TkinterModule and TkRoot (destroying the root's windows).
void TkRelease();
// Runs the root's pending idle tasks (geometry and redraws).
void TkUpdateIdleTasks();

// The application's run loop: EndAppCommand, the root's mainloop, BeginAppCommand(true, false). An
// exception that ends the loop is reported unless it is SystemExit. Returns at once, touching no
// bracket, without a root.
void TkMainLoop();
// Ends the run loop: the root's quit(); TkMainLoop returns once the current event is handled.
void TkQuitMainLoop();

// Shuts the interpreter down: the scripting object and module, tkinter and the root are released, then
// Py_FinalizeEx. True when it succeeded; otherwise sets ScriptCallFailed and shows the failure.
bool PythonStop();

// The interpreter lock for callers outside the scripting host (PyGILState_Ensure / _Release). They
// nest. Any thread; returns 0 and does nothing while no interpreter runs.
int32_t ScriptGILEnsure();
void ScriptGILRelease(int32_t state);

// Hides the tooltip the scripting side shows, when the application loses the front.
void HideCurrentTooltip();
