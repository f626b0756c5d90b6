// The services that the data model's document code reaches through document/fep_view_hooks.h: the
// shell hands it the editing view's time zoom and scroll, the FepList's search by id,
// document files, palette test and pruning, the input's busy test, the video window's seek and title,
// the instruments panel's marks and the activation of a document. Main thread.
#pragma once

// Installs the view services (SetFepViewHooks). Start-up, main thread; InstallShellHooks calls it.
void InstallFepViewServices();
