// The services that the scale change of notes reaches through document/timing/scale_change.h: the notation's
// key detector and the editor's edit brackets over a whole track. Main thread.
#pragma once

// Installs them (SetScaleChangeHooks). Start-up, main thread; InstallShellHooks calls it.
void InstallScaleChangeServices();
