// The services that a document's stored view reaches through document/fep_view_hooks.h: the shell
// hands it the editing view's time zoom and scroll, and the FepList's search by id, document files,
// palette test, pruning and loading, the project reader's version, the timed status, the frequency
// range, the transport's stop and the video window's loop. Main thread.
#pragma once

// Installs the view services (SetFepViewHooks). Start-up, main thread; InstallShellHooks calls it.
void InstallFepViewServices();
