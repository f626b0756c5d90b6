// Whether the editor's main view (the note area window) has been created. The mode setters animate a
// change of mode only once the view exists; before that they take the new value at once.
// Main thread only.
#pragma once

// Interim: the main view is not built yet, so nothing sets this; tests set it to act as if it existed.
extern bool MainViewExists;

// Asks for the main view to be drawn again.
// Interim: there is no view to draw; only the redraw hook is called.
void RequestMainViewRedraw();

// Called by RequestMainViewRedraw.
using MainViewRedrawHook = void (*)();

// Installs the hook RequestMainViewRedraw calls (null: none, the default) and returns the one it
// replaces. Main thread.
MainViewRedrawHook SetMainViewRedrawHook(MainViewRedrawHook hook);
