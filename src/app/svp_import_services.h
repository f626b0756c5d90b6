// The services the vocal-synthesiser project import reaches through media/svp_import_hooks.h: the
// live-input and capture check, the current track's undo step, the side panels, and the fepping
// task's target layer, continue flag, vocal preset and wave-file start. Main thread.
#pragma once

// Installs the import's services (SetSvpImportHooks). Start-up, main thread; InstallShellHooks calls it.
void InstallSvpImportServices();
