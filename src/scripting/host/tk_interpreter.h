// The Tcl interpreter behind the hidden Tk root: the application's boxes, prompts and script windows
// are Tk windows of this one interpreter, and its event loop is the application's run loop. Set when
// the root is made and cleared when it is released. Main thread only.
#pragma once

struct Tcl_Interp;

// The interpreter with Tk loaded, or null while no Tk root exists (boxes then fall back to the error
// stream and prompts answer Cancel).
extern Tcl_Interp* TkInterpreter;
