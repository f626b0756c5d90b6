// Which FepScript controls the editing view, taking that control and ending it: while a script holds it,
// its button functions can keep clicks from the editor and the pointer takes the script pointer shape;
// a script that loses control gets a ControlEnded event (at the end of the running script call when
// another script takes over). Main thread.
#pragma once

#include <cstdint>

// The current script takes control of the view (the View's take_control). The previous controller's
// control ends deferred: it gets its ControlEnded when the running call is left. Returns false, with
// nothing changed, when the current script already had control.
bool TakeScriptControl();

// Ends the control of script scriptId (-1: the controlling script, and then the view is released: no
// controller, an open script note edit ended, the pointer updated). A running target gets its
// ControlEnded: with defer it is only marked (state 3, delivered by the outermost leave); without,
// every ControlEnded binding of it is called until one answers "break" or the script stops, and the
// auto-stop check runs on it. Without defer a target that does not run (or none) only gets the
// auto-stop check (every script without a target). A specific scriptId never clears ScriptControlId.
// Returns false only when scriptId is -1 and no script had control.
bool EndScriptControl(bool defer, int32_t scriptId);
