// The main window's title text: "Korvo" and the build's suffix. SetMainWindowTitle
// (editor/main_window_title.h) puts it in the title bar. Main thread.
#pragma once

// "Korvo %s" with an empty suffix, in a static 256-unit text good until the next call.
const char16_t* MainWindowTitle();
