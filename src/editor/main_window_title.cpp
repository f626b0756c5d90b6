// The main window's title (see main_window_title.h).
#include "editor/main_window_title.h"

void SetMainWindowTitle() {}
