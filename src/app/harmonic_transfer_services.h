// The services that harmonic transfer reaches through document/harmonics/harmonic_transfer_hooks.h: the editor's
// drag snapshot, the undo command and the analysis's spectrum shaping. Main thread.
#pragma once

// Installs every harmonic-transfer service (SetHarmonicTransferHooks). Start-up, main thread;
// InstallShellHooks calls it.
void InstallHarmonicTransferServices();
