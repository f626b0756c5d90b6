// The main window's title: SetMainWindowTitle puts the text of MainWindowTitle (gui/toolkit/main_window_title_text.h)
// in the main window's title bar. Called when the current track changes its changed state. Main thread.
#pragma once

// Sets the main window's title to MainWindowTitle's text; nothing while no main window exists.
void SetMainWindowTitle();
