// The services that the document's harmonic transfer reaches through document/harmonic_transfer_hooks.h:
// the editor's drag snapshot and edit mode, the undo command and the analysis's fundamental range.
// Main thread.
#pragma once

// Installs every harmonic-transfer service (SetHarmonicTransferHooks). Start-up, main thread;
// InstallShellHooks calls it.
void InstallHarmonicTransferServices();
