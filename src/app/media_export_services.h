// The services the stem, video and source-update exports reach through media/media_export_hooks.h: the
// renderer's wave render, the scripting side's stem container, the progress overlay, the layers' solo
// state and stem defaults, the FepList entry of a handed-over Fep, the transport's stop, the Yes/No
// question and the locked files. Main thread.
#pragma once

// Installs the exports' services (SetMediaExportHooks). Start-up, main thread; InstallShellHooks calls it.
void InstallMediaExportServices();
