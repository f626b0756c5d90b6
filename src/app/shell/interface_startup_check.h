// The interface start-up check: before anything is drawn, the main view's GL context must pass its check
// (version, texture size, the GUI's GL start-up with every skin image), and the three menu windows must be
// made with their fonts and textures; the main context is then current again. A failure is told with one
// of the "ER_QDopengl..." messages, drawing is switched off, the main window closes and the GUI's GL
// resources are freed, so the application ends without drawing. Main thread, once, from the second
// start-up phase with the main view's context current.
#pragma once

// Runs the check (see above).
void InterfaceStartupCheck();
