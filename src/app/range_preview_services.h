// The services that the document's range previews reach through document/range_preview_hooks.h: the
// shell hands them the transport's playing state, restart lock and preview start, the stop after an
// edit, and the script call's refresh flag. Main thread.
#pragma once

// Installs every range-preview service (SetRangePreviewHooks). Start-up, main thread; InstallShellHooks
// calls it.
void InstallRangePreviewServices();
