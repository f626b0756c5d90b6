// The functions of the "quendal" module: the two public scale readings (pixel_scale, font_size) and the
// underscore functions through which the scripting side's library and the Tk glue reach the application
// (closing and announcing script windows, keys typed in them, uncaught Tk callback errors, the FepScripts
// folder, the hover-help text (gui/toolkit/script_help_text.h), the mouse button and the separation program's
// progress). Main thread with the interpreter lock, except _update_separate_progress, which the separation watcher calls from its thread.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

// The module's function table: the eleven functions in their order, then the Tk root's style call.
extern PyMethodDef ScriptModuleFunctions[];

// A Tk event state (X11 bits: Shift 1, Lock 2, Control 4, Mod1 8, Mod2 (NumLock) 16, Button1 0x100) in
// the key handlers' bits: Shift 1, Command 8 (from Control), Option 16 (from Mod1), 0x100 kept; Lock and
// NumLock dropped.
uint32_t ScriptKeyStateFromTk(uint32_t tkState);

// The editor key code of keysym with the handlers' modifier bits (after a shifted digit became its
// digit); 0 when the key reaches the editor as nothing.
uint32_t ScriptEditorKeyCode(uint32_t keysym, uint32_t state);
