// The services that the document's range edits reach through document/selection/range_edit_hooks.h: the shell
// hands them the FepList's track owners, the undo store, the time effects of rendering, the sound
// palette's effect and frame services, the layer table and the editor's transposition. Main thread.
#pragma once

// Installs every range-edit service (SetRangeEditHooks). Start-up, main thread; InstallShellHooks
// calls it.
void InstallRangeEditServices();
