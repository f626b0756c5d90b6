// The services the stem, video, source-update and vocal-project exports reach through
// media/media_export_hooks.h: the renderer's wave render, the scripting side's stem container, the
// notes' time effects and rendered copies, and the current Fep's name. Main thread.
#pragma once

// Installs the exports' services (SetMediaExportHooks). Start-up, main thread; InstallShellHooks calls it.
void InstallMediaExportServices();
