// Where the shell's modal Tk dialogs first show: over the main window, as a sheet of it. Relies on the
// main window's SDL window (platform/main_window_slots.h) and the Tk root's interpreter
// (scripting/host/tk_interpreter.h). Main thread only.
#pragma once

#include <string>

// Places the Tk top-level window (a path such as ".dialog") centred over the main window, a third of
// the way down, as a sheet of it; centred on the screen when there is no main window. Call it once the
// window's contents are made: the window is shown there (it never shows at Tk's first place).
void PlaceOverMainWindow(const std::string& window);
