// A stand-in for a Tk window a FepScript opened, for tests that need a script kept running between its
// calls without a real Tk toplevel: a window record whose window object is Python's None (a static
// object, safe to count references on before the interpreter starts; every Tk call on it fails
// harmlessly). Main thread.
#pragma once

struct QDFepScript;

// Gives script one more open (placed) window.
void GiveOpenScriptWindow(QDFepScript* script);
