// The Tcl interpreter of the Tk root (see tk_interpreter.h). Main thread.
#include "scripting/host/tk_interpreter.h"

Tcl_Interp* TkInterpreter = nullptr;
