// The services that the data model's document code reaches through document/feps/fep_view_hooks.h: the
// shell hands it the FepList's pruning, the input's busy test and live input, the video window's seek and
// the activation of a document; and the answers to the change records that title the video window and
// mark the Layers panel. Main thread.
#pragma once

// Installs the view services (SetFepViewHooks) and their change-record listeners. Start-up, main thread;
// InstallShellHooks calls it.
void InstallFepViewServices();
