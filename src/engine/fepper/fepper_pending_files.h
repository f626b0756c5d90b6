// Files that FepScripts queued to be fepped: the outermost script leave feps them once the script
// calls are over. Main thread.
#pragma once

// Feps the files waiting in the open-file queue.
// Interim: scripts cannot queue files before the scripting module exists; nothing waits.
void FepperProcessPendingFiles();
