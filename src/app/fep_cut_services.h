// The services that the document's FepCut operations reach through document/feps/fep_cut_hooks.h: the shell
// hands them the FepList's locks, removal, saving and loading, the transport's playing track, the prompts
// and the undo files; and the answers to the FepList's change records: the scripting API's registration
// and notices, the Sound Palette script's selection check, the Feps panel's fly-in and the background
// texture. Main thread.
#pragma once

// Installs every FepCut service (SetFepCutHooks) and the listeners of the FepList's change records. Start-up,
// main thread; InstallShellHooks calls it.
void InstallFepCutServices();
