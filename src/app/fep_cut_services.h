// The services that the document's FepCut operations reach through document/fep_cut_hooks.h: the shell
// hands them the FepList's locks, marks, reference invalidation, removal, saving and loading, the
// scripting API's registration, the Sound Palette script's selection check, the transport's playing
// track and the layers' render state. Main thread.
#pragma once

// Installs every FepCut service (SetFepCutHooks). Start-up, main thread; InstallShellHooks calls it.
void InstallFepCutServices();
