// Whether the editor's main view (the note area window) has been created. The mode setters animate a
// change of mode only once the view exists; before that they take the new value at once.
// Main thread only.
#pragma once

#include <cstdint>

// Interim: the main view is not built yet, so nothing sets this; tests set it to act as if it existed.
extern bool MainViewExists;

// Redraw requests made of the main view since start.
extern uint32_t MainViewRedrawRequests;

// Asks for the main view to be drawn again.
// Interim: there is no view to draw; the request is only counted.
void RequestMainViewRedraw();
