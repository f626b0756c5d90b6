// The services the stem pre-separation reaches through engine/fepper/fepper_separation.h: the scripting
// side's start and cancel of the separation program, the Fep's option word in the FepList, and the
// WAVE files in memory of the media folder (engine/fepper/fepper_wave_files.h). Main thread.
#pragma once

// Installs the pre-separation's services (SetFepperSeparationHooks, SetFepperWaveFileHooks). Start-up, main thread;
// InstallShellHooks calls it.
void InstallFepperSeparationServices();
