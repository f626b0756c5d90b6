// The services the stem pre-separation reaches through engine/fepper/fepper_separation.h: the scripting
// side's start and cancel of the separation program, and the Fep's option word in the FepList. Main
// thread.
#pragma once

// Installs the pre-separation's services (SetFepperSeparationHooks). Start-up, main thread;
// InstallShellHooks calls it.
void InstallFepperSeparationServices();
