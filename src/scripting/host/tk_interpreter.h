// The Tcl interpreter behind the hidden Tk root: the application's boxes, prompts and script windows
// are Tk windows of this one interpreter, and its event loop is the application's run loop. Set when
// the root is made and cleared when it is released. Main thread only.
#pragma once

#include <string>
#include <vector>

struct Tcl_Interp;

// The interpreter with Tk loaded, or null while no Tk root exists (boxes then fall back to the error
// stream and prompts answer Cancel).
extern Tcl_Interp* TkInterpreter;

// Runs one Tcl command of words (each word its own Tcl object, never a script built from them) in the
// Tk root's interpreter, through tkinter while the embedded interpreter owns the root and the caller
// holds its lock (from inside Tcl, where a tkinter call gave the lock up, directly). Returns whether
// it succeeded; *result (may be null) gets the interpreter's answer as text. False without a Tk root.
bool TkEvaluate(const std::vector<std::string>& words, std::string* result);
