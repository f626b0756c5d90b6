// The main window's title, which names the current document and shows whether it has unsaved
// changes. Main thread.
#pragma once

// Shows the current document's name and changed state in the main window's title.
// Interim: the main window is not built yet; nothing is shown.
void SetMainWindowTitle();
